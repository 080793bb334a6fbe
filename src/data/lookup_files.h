// Which files of an archive from the full edition the import takes, by
// their bare names: the lookup tables the full edition sends (those the
// catalogue marks lookupFile), and the tables of this program's own work,
// which are replaced only when the user agrees; each with its memo file.
// Anything else is left out and named, so that no archive can put a file
// of its choosing into the data folder. Index files are never taken: the
// import builds each table's index itself from the catalogue, as one from
// outside may be damaged (pages that loop) or describe other records.
#pragma once

#include <string>
#include <vector>

namespace vv::data {

enum class ArchiveFileUse {
    Table,    // a table the import takes
    Memo,     // the memo file of such a table, taken with its table only
    Index,    // the index of such a table: built anew instead
    LeftOut,  // no file of a table the import takes
};
ArchiveFileUse archiveFileUse(const std::string& fileName);

// True for a table (any file of it, any case) whose records are this
// program's own work: calls, traces, tracking, the export tables, BKUPDATE.
bool holdsLocalWork(const std::string& fileName);

// How many names the message below lists before it only counts.
inline constexpr std::size_t kLeftOutNamed = 5;

// "Left out 2 files that are no lookup files of the full edition: A.TXT,
// B.TXT", naming the first kLeftOutNamed and counting the others.
std::string leftOutMessage(const std::vector<std::string>& entryNames);

}  // namespace vv::data
