#include "data/exchange_journal.h"

#include <ctime>
#include <sstream>

#include "db/date.h"
#include "db/error.h"
#include "data/login_name.h"

namespace vv::data {
namespace {

// Tabs and line ends would break the journal's lines.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

void appendJournal(const std::string& dataFolder, const JournalEntry& entry, db::FileSystem& files) {
    const std::time_t now = std::time(nullptr);
    const std::tm local = db::localTimeOf(now);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    const std::string line = std::string(when) + '\t' + oneLine(loginName()) + '\t' + oneLine(entry.action) + '\t' +
                             oneLine(entry.archive) + '\t' + oneLine(entry.counts) + '\t' + oneLine(entry.result) +
                             '\n';
    try {
        // One write of a whole line in append mode, so lines of two users do not mix.
        files.append(db::joinPath(dataFolder, kJournalFileName), line);
    } catch (const db::Error&) {
        // The run it describes stands; only its line is missing.
    }
}

std::vector<std::string> readJournal(const std::string& dataFolder) {
    std::vector<std::string> lines;
    std::string text;
    try {
        auto file = db::FileSystem::local().open(db::joinPath(dataFolder, kJournalFileName), db::OpenMode::ReadOnly);
        text.resize(file->size());
        text.resize(file->readAt(0, text.data(), text.size()));
    } catch (const db::Error&) {
        return lines;  // no journal yet
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string shown;
        for (const char c : line) shown += c == '\t' ? std::string("  ") : std::string(1, c);
        if (!shown.empty()) lines.push_back(shown);
    }
    return lines;
}

}  // namespace vv::data
