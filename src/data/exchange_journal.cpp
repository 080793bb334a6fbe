#include "data/exchange_journal.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "db/date.h"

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
    const std::tm local = db::localTimeOf(now);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    const std::string line = std::string(when) + '\t' + oneLine(userName()) + '\t' + oneLine(entry.action) + '\t' +
                             oneLine(entry.archive) + '\t' + oneLine(entry.counts) + '\t' + oneLine(entry.result) +
                             '\n';
    const std::string path = (std::filesystem::path(dataFolder) / kJournalFileName).string();
    // One write of a whole line in append mode, so lines of two users do not mix.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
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
