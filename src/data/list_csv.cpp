#include "data/list_csv.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "db/error.h"

namespace vv::data {
namespace {

constexpr uint32_t kProgressEvery = 4096;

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
    const db::FieldDef& f = table.fields().at(static_cast<std::size_t>(field));
    if (f.type == db::FieldType::Date) return table.getDate(field).iso();
    std::string text = table.getText(field);
    if (f.type == db::FieldType::Character) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
    } else if (f.type != db::FieldType::Memo) {
        const auto start = text.find_first_not_of(' ');
        text = start == std::string::npos ? std::string() : text.substr(start);
    }
    return text;
}

bool writeListCsv(db::Table& table, const std::vector<ListColumn>& columns, std::ostream& out,
                  const std::function<bool(uint32_t written)>& progress) {
    std::vector<std::string> cells;
    for (const ListColumn& c : columns) cells.push_back(c.caption);
    writeCsvRow(out, cells);
    uint32_t written = 0;
    for (table.first(); !table.eof() && table.recno() != 0; table.next()) {
        cells.clear();
        for (const ListColumn& c : columns) cells.push_back(c.field >= 0 ? listFieldText(table, c.field) : std::string());
        writeCsvRow(out, cells);
        if (++written % kProgressEvery == 0 && progress && !progress(written)) return false;
    }
    return !progress || progress(written);
}

bool saveCsvFile(const std::string& path, const std::function<bool(std::ostream&)>& write) {
    const std::string partial = path + ".partial";
    bool finished = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) throw db::Error(db::ErrorKind::Io, path + ": cannot be written (" + std::strerror(errno) + ")");
        out << "\xEF\xBB\xBF";
        finished = write(out);
        out.flush();
        if (!out) {
            std::filesystem::remove(partial);
            throw db::Error(db::ErrorKind::Io, path + ": the disk refused the file (is it full?)");
        }
    }
    std::error_code ec;
    if (!finished) {
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial);
        throw db::Error(db::ErrorKind::Io, path + ": cannot be written (" + ec.message() + ")");
    }
    return true;
}

bool saveListCsv(db::Table& table, const std::vector<ListColumn>& columns, const std::string& path,
                 const std::function<bool(uint32_t written)>& progress) {
    return saveCsvFile(path, [&](std::ostream& out) { return writeListCsv(table, columns, out, progress); });
}

}  // namespace vv::data
