// The exchange journal: one line per export, import and undo in
// EXCHANGE.LOG of the data folder -- when, who, which archive, how many
// records per table, and the result -- for the Journal window and
// `vekvoro-admin journal`. Each line goes to the file in one append, so
// several computers writing at once never mix their lines. A journal that
// cannot be written never stops the run it describes.
#pragma once

#include <string>
#include <vector>

#include "db/file_system.h"

namespace vv::data {

inline constexpr const char* kJournalFileName = "EXCHANGE.LOG";

struct JournalEntry {
    std::string action;   // "export", "import", "undo"
    std::string archive;  // the archive written or read; may be empty
    std::string counts;   // e.g. "SALECALL 12, TRACES 3, SALES 0"
    std::string result;   // "done", "refused: ...", "cancelled", "failed: ..."
};

// Appends the entry with the local time and the user's name; never throws.
void appendJournal(const std::string& dataFolder, const JournalEntry& entry,
                   db::FileSystem& files = db::FileSystem::local());

// The journal's lines, oldest first: "yyyy-mm-dd hh:mm:ss  user  action
// archive  counts  result"; empty when there is none.
std::vector<std::string> readJournal(const std::string& dataFolder);

}  // namespace vv::data
