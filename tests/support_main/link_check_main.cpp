// The program each rules or drawing library is linked into whole, with
// nothing of the windows above it: a rule that calls into a window's code
// fails to link, and the library's start-up needs no QApplication.
int main() { return 0; }
