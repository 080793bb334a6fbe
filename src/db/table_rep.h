// The state behind a Table object. Only the engine's own files include
// this; everyone else sees Table's operations alone.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/cdx_cursor.h"
#include "db/code_page.h"
#include "db/dbf_header.h"
#include "db/expression.h"
#include "db/file_system.h"
#include "db/memo_file.h"
#include "db/table.h"
#include "db/table_cipher.h"
#include "db/table_index.h"

namespace vv::db {

struct TableRep {
    OpenOptions options_;
    FileSystem* fs_ = nullptr;
    std::string folder_, name_, path_;
    DbfHeader header_;
    const CodePage* codePage_ = nullptr;
    std::unique_ptr<File> dbf_;
    std::unique_ptr<MemoFile> memo_;
    std::optional<TableCipher> cipher_;
    std::string password_;

    uint32_t count_ = 0;  // record count as last read from the header
    uint32_t recno_ = 0;
    bool eof_ = true, bof_ = true;
    bool showsDeleted_ = false;
    Table::State state_ = Table::State::Browse;
    uint32_t lockedRecno_ = 0;
    bool dirty_ = false;  // posted changes not yet synced
    std::vector<unsigned char> record_;
    std::vector<unsigned char> blank_;
    std::vector<unsigned char> writeBuffer_;  // a new record's bytes, made once per open
    std::unordered_map<int, std::string> pendingMemos_;

    std::vector<unsigned char> window_;
    uint32_t windowStart_ = 0, windowCount_ = 0;

    std::unique_ptr<TableIndex> index_;
    std::string indexProblem_;    // why the index could not be opened; empty when fine or absent
    CdxTag* orderCdx_ = nullptr;  // the current tag; null for record order
    std::unique_ptr<CdxCursor> cursor_;
    std::optional<std::string> range_;  // master/detail: only keys starting with these bytes
    Table* master_ = nullptr;
    int masterField_ = -1;
    std::vector<unsigned char> original_;  // the record as it was when edit() began
    std::vector<unsigned char> scratch_;   // one record read for ordered moves
    std::string keyBuffer_;
    std::string entryKey_;     // the entry of the current record in the current order (noteEntry)
    uint32_t entryRecno_ = 0;  // its record; 0 when the record was not reached through the order

    std::string indexName_;
    std::string filterText_;
    Expression filter_;
};

}  // namespace vv::db
