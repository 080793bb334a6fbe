#include "data/list_csv.h"

#include <ostream>
#include <vector>

#include "data/streamed_file.h"
#include "db/field_codec.h"

namespace vv::data {
namespace {

constexpr uint32_t kProgressEvery = 4096;
constexpr std::size_t kFlushBytes = 1 << 20;
// Below one record in this many, a list in a tag's order is read record by record.
constexpr uint32_t kScanWhenListHolds = 32;

}  // namespace

void writeCsvRow(std::ostream& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "," : "") << csvQuote(cells[i]);
    out << "\r\n";
}

std::string csvQuote(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string listFieldText(const db::Table& table, int field) {
    return listFieldText(table, field, table.recordBytes().data(), table.recno());
}

std::string listFieldText(const db::Table& table, int field, const unsigned char* record, uint32_t recno) {
    const db::FieldDef& f = table.fields().at(static_cast<std::size_t>(field));
    if (f.type == db::FieldType::Date) return db::field_codec::date(f, record).iso();
    std::string text = table.textOf(field, record, recno);
    if (f.type == db::FieldType::Character) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
    } else if (f.type != db::FieldType::Memo) {
        const auto start = text.find_first_not_of(' ');
        text = start == std::string::npos ? std::string() : text.substr(start);
    }
    return text;
}

namespace {

// Appends one record's row (cells quoted as needed, CRLF) to `out`.
void appendRow(const db::Table& table, const std::vector<ListColumn>& columns, const unsigned char* record,
               uint32_t recno, std::string& out) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) out += ',';
        if (columns[i].field >= 0) out += csvQuote(listFieldText(table, columns[i].field, record, recno));
    }
    out += "\r\n";
}

}  // namespace

bool writeListCsv(db::Table& table, const std::vector<ListColumn>& columns, std::ostream& out,
                  const std::function<bool(uint32_t written)>& progress) {
    std::vector<std::string> captions;
    for (const ListColumn& c : columns) captions.push_back(c.caption);
    writeCsvRow(out, captions);
    uint32_t written = 0;
    std::string rows;
    const auto flushRows = [&] {
        out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
        rows.clear();
    };
    const auto counted = [&] { return ++written % kProgressEvery != 0 || !progress || progress(written); };

    if (table.indexName().empty()) {
        // Record order: straight from the scan.
        const bool whole = table.scanShown([&](uint32_t recno, const unsigned char* record) {
            appendRow(table, columns, record, recno, rows);
            if (rows.size() > kFlushBytes) flushRows();
            return counted();
        });
        flushRows();
        return whole && (!progress || progress(written));
    }

    // A tag's order: reading record by record in that order costs a system
    // call each, so the rows are made in one scan in record order and then
    // written in the order the index gives.
    const std::vector<uint32_t> order = table.orderedRecnos();
    const uint32_t records = table.recordCount();
    if (order.size() < records / kScanWhenListHolds) {
        // A narrow range (one account's calls): a few reads beat a whole scan.
        for (table.first(); !table.eof() && table.recno() != 0; table.next()) {
            appendRow(table, columns, table.recordBytes().data(), table.recno(), rows);
            flushRows();
            if (!counted()) return false;
        }
        return !progress || progress(written);
    }
    std::vector<bool> listed(std::size_t{records} + 1, false);
    for (uint32_t r : order)
        if (r < listed.size()) listed[r] = true;
    constexpr uint64_t kNone = ~uint64_t{0};
    std::vector<uint64_t> rowStart(listed.size(), kNone);
    uint32_t scanned = 0;
    const bool whole = table.scanShown([&](uint32_t recno, const unsigned char* record) {
        if (recno >= listed.size() || !listed[recno]) return true;  // outside the range, or posted since
        rowStart[recno] = rows.size();
        appendRow(table, columns, record, recno, rows);
        // The scan is the long part: let the user stop it too.
        return ++scanned % kProgressEvery != 0 || !progress || progress(0);
    });
    if (!whole) return false;
    // Each row's end is the start of the next row made after it.
    std::vector<uint64_t> rowEnd(rowStart.size(), kNone);
    for (std::size_t r = rowStart.size(), next = rows.size(); r-- > 0;)
        if (rowStart[r] != kNone) {
            rowEnd[r] = next;
            next = rowStart[r];
        }
    for (uint32_t r : order) {
        if (r >= rowStart.size() || rowStart[r] == kNone) continue;  // not shown (filter, deleted)
        out.write(rows.data() + rowStart[r], static_cast<std::streamsize>(rowEnd[r] - rowStart[r]));
        rowStart[r] = kNone;  // a record listed twice (a key changed meanwhile) is written once
        if (!counted()) return false;
    }
    return !progress || progress(written);
}

bool saveCsvFile(const std::string& path, const std::function<bool(std::ostream&)>& write, db::FileSystem& files) {
    return saveStreamedFile(
        path,
        [&](std::ostream& out) {
            out << "\xEF\xBB\xBF";
            return write(out);
        },
        files);
}

bool saveListCsv(db::Table& table, const std::vector<ListColumn>& columns, const std::string& path,
                 const std::function<bool(uint32_t written)>& progress) {
    return saveCsvFile(path, [&](std::ostream& out) { return writeListCsv(table, columns, out, progress); });
}

}  // namespace vv::data
