// What an import will change, table by table, compared with the data
// folder: records added, changed and removed, matched by the table's key
// (FILE_CODE for accounts, the code field for code tables, otherwise the
// record number), with the first few of each as examples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vv::data {

struct TableChanges {
    std::string table;      // file name as in the archive
    std::string matchedBy;  // the key field, empty for the record number
    bool newTable = false;  // the data folder has no such table
    uint32_t added = 0, changed = 0, removed = 0, unchanged = 0;
    std::vector<std::string> addedExamples, changedExamples, removedExamples;
};

struct ImportPreview {
    std::vector<TableChanges> tables;
    std::vector<std::string> otherFiles;  // memo and index files replaced or added
    std::vector<std::string> leftOut;     // entries of the archive that are no lookup files (lookup_files.h)
};

// How many examples of each kind a table lists.
inline constexpr std::size_t kPreviewExamples = 3;

// Compares the tables `tables` (file names) of `stagingFolder` with those of
// `dataFolder`; encrypted ones are read with the table password.
ImportPreview previewChanges(const std::string& dataFolder, const std::string& stagingFolder,
                             const std::vector<std::string>& tables);

// The preview as lines of text, one table a line with its examples below.
std::vector<std::string> previewLines(const ImportPreview& preview);

}  // namespace vv::data
