#include "data/exchange_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace vv::data {
namespace {

std::string userName() {
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"})
        if (const char* v = std::getenv(variable); v && *v) return v;
    return "unknown";
}

// Tabs and line ends would break the journal's lines.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

void appendJournal(const std::string& dataFolder, const JournalEntry& entry) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    const std::string line = std::string(when) + '\t' + oneLine(userName()) + '\t' + oneLine(entry.action) + '\t' +
                             oneLine(entry.archive) + '\t' + oneLine(entry.counts) + '\t' + oneLine(entry.result) +
                             '\n';
    const std::string path = (std::filesystem::path(dataFolder) / kJournalFileName).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

std::vector<std::string> readJournal(const std::string& dataFolder) {
    std::vector<std::string> lines;
    std::ifstream in(std::filesystem::path(dataFolder) / kJournalFileName, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::string shown;
        for (const char c : line) shown += c == '\t' ? std::string("  ") : std::string(1, c);
        if (!shown.empty()) lines.push_back(shown);
    }
    return lines;
}

}  // namespace vv::data
