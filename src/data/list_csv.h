// A list as the screen shows it, saved for a spreadsheet program: CSV as
// RFC 4180 describes it (comma, CRLF, quotes doubled), UTF-8 with a
// byte-order mark so accents survive, dates as yyyy-mm-dd, numbers with a
// dot, text without the padding the table stores.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "db/file_system.h"
#include "db/table.h"

namespace vv::data {

// One column: its caption and the field it shows (a field index of the table).
struct ListColumn {
    std::string caption;
    int field = -1;
};

// The text of a field of the current record for a list: ISO dates, trimmed text.
std::string listFieldText(const db::Table& table, int field);
// The same for a record given as bytes (from Table::scanShown).
std::string listFieldText(const db::Table& table, int field, const unsigned char* record, uint32_t recno);
// The text as one CSV field: quoted when it holds a comma, a quote or a line break.
std::string csvQuote(const std::string& text);

// One row: the cells quoted as needed, ended by CRLF.
void writeCsvRow(std::ostream& out, const std::vector<std::string>& cells);

// Writes a CSV file through `write` (given the stream after the byte-order
// mark) beside `path`, and puts it in place only when `write` returns true
// and everything reached the disk: a stopped or failed save leaves any
// earlier file as it was. Returns what `write` returned; throws
// vv::db::Error naming the file. The disk is written through `files`.
bool saveCsvFile(const std::string& path, const std::function<bool(std::ostream&)>& write,
                 db::FileSystem& files = db::FileSystem::local());

// Writes the captions, then every record `table` shows, from its first in
// its order with its filter (no byte-order mark: saveCsvFile writes it);
// the table is left on a record of its own.
// `progress` is told how many records are written every few thousand and
// returns false to stop; then nothing more is written and the result is
// false.
bool writeListCsv(db::Table& table, const std::vector<ListColumn>& columns, std::ostream& out,
                  const std::function<bool(uint32_t written)>& progress = {});

// The same into `path` through saveCsvFile. Returns false when `progress`
// stopped it.
bool saveListCsv(db::Table& table, const std::vector<ListColumn>& columns, const std::string& path,
                 const std::function<bool(uint32_t written)>& progress = {});

}  // namespace vv::data
