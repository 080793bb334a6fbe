/*
 * Reads and writes saved query-by-example filters as a line-based text file. The file has a fixed
 * first line, then for each filter a "filter" line with the table, the description and two 0/1
 * flags, any number of "cond" lines, an optional "expr" line and an "end" line. Fields are
 * separated by tabs, and backslash, tab, newline and carriage return inside text are escaped so
 * that each record stays on one line; splitLine undoes what escaped does. The reader is a small
 * state machine around the filter currently open, and it rejects any malformed or out-of-order
 * line with the path and line number. The writer builds the whole text in memory and puts it in
 * place by renaming a ".new" file over the target.
 */
#include "app/qbe_filter_file.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/error.h"

namespace vv::app {

namespace {

// The exact first line of every file; the reader refuses a file whose first line differs, even by
// trailing spaces.
constexpr const char* kMagic = "VVQBE 1";

// Line numbers are 1-based and count the first line, as the reader's counter does.
db::Error badFormat(const std::string& path, int line) {
    return db::Error(db::ErrorKind::CorruptFile,
                     "Invalid filter file format: " + path + ", line " + std::to_string(line));
}

// Backslash is doubled first so that escapes round-trip: a text holding a real backslash followed
// by 't' is written as two backslashes then 't', which splitLine reads back as one backslash and a
// plain 't', not as a tab.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Splits a line at its tabs and undoes the escapes; false for a bad escape.
bool splitLine(const std::string& line, std::vector<std::string>& fields) {
    // Starts with one empty field, so an empty line gives one empty field, "end" gives exactly one
    // field, and a trailing tab gives a trailing empty field.
    fields.assign(1, {});
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c != '\\') {
            fields.back() += c;
        } else {
            // A backslash as the last character has nothing to escape, so the line is refused.
            if (++i == line.size()) return false;
            switch (line[i]) {
                case '\\': fields.back() += '\\'; break;
                case 't': fields.back() += '\t'; break;
                case 'n': fields.back() += '\n'; break;
                case 'r': fields.back() += '\r'; break;
                // Only the four escapes that escaped produces are accepted.
                default: return false;
            }
        }
    }
    return true;
}

// Exactly "0" or "1"; on refusal `flag` is left unchanged.
bool readFlag(const std::string& text, bool& flag) {
    if (text != "0" && text != "1") return false;
    flag = text == "1";
    return true;
}

std::string upper(std::string text) {
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
    // which is undefined.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<SavedQbeFilter> readQbeFilterFile(const std::string& path) {
    std::error_code ec;
    // A file that does not exist means nothing has been saved yet, so the list is empty. With the
    // error code, a failure to check also gives an empty list rather than an exception.
    if (!std::filesystem::exists(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw db::Error(db::ErrorKind::Io, "Cannot read the filter file " + path);

    std::vector<SavedQbeFilter> filters;
    // Points into `filters`. A filter is added only while this is null, so the vector never grows
    // while the pointer is held.
    SavedQbeFilter* open = nullptr;  // the filter whose lines are being read
    std::string line;
    std::vector<std::string> f;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Accepts files with CRLF endings; the binary stream leaves the CR on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            if (line != kMagic) throw badFormat(path, number);
            continue;
        }
        // Blank lines between filters are skipped. Inside a filter, a blank line becomes one empty
        // kind and falls through to the error.
        if (line.empty() && !open) continue;
        if (!splitLine(line, f)) throw badFormat(path, number);
        const std::string& kind = f[0];
        // Each kind requires its exact field count and state. For example, "filter" needs 5 fields
        // and no open filter, so a second "filter" line before "end" is an error.
        if (kind == "filter" && !open && f.size() == 5) {
            SavedQbeFilter& filter = filters.emplace_back();
            filter.table = f[1];
            filter.description = f[2];
            if (!readFlag(f[3], filter.options.caseSensitive) || !readFlag(f[4], filter.options.leadingParenthesis))
                throw badFormat(path, number);
            open = &filter;
        } else if (kind == "cond" && open && f.size() == 4) {
            // The operator is stored by its caption; a caption that qbeOperatorFromCaption does
            // not know is an error.
            const auto op = qbeOperatorFromCaption(f[2]);
            if (!op) throw badFormat(path, number);
            open->conditions.push_back({f[1], *op, f[3]});
        } else if (kind == "expr" && open && f.size() == 2 && open->expression.empty()) {
            open->expression = f[1];
        } else if (kind == "end" && open && f.size() == 1) {
            open = nullptr;
        } else {
            throw badFormat(path, number);
        }
    }
    // An empty file (no first line) and a filter left without "end" are both errors; `number` is
    // then the last line read.
    if (number == 0 || open) throw badFormat(path, number);
    return filters;
}

void writeQbeFilterFile(const std::string& path, const std::vector<SavedQbeFilter>& filters) {
    std::ostringstream out;
    out << kMagic << '\n';
    for (const SavedQbeFilter& filter : filters) {
        out << "filter\t" << escaped(filter.table) << '\t' << escaped(filter.description) << '\t'
            << (filter.options.caseSensitive ? 1 : 0) << '\t' << (filter.options.leadingParenthesis ? 1 : 0) << '\n';
        for (const QbeCondition& c : filter.conditions)
            out << "cond\t" << escaped(c.field) << '\t' << qbeOperatorCaption(c.op) << '\t' << escaped(c.value) << '\n';
        // An empty expression is left out; the reader then keeps the expression empty.
        if (!filter.expression.empty()) out << "expr\t" << escaped(filter.expression) << '\n';
        out << "end\n";
    }
    // The new contents go to a ".new" file first, so a failed write leaves the existing file
    // untouched.
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        // Closing before the check makes a failed flush show in the stream state.
        file.close();
        if (!file) throw db::Error(db::ErrorKind::Io, "Cannot write the filter file " + path);
    }
    std::error_code ec;
    // The rename replaces the existing file; on failure the error text is added to the message.
    std::filesystem::rename(temporary, path, ec);
    if (ec) throw db::Error(db::ErrorKind::Io, "Cannot write the filter file " + path + ": " + ec.message());
}

// Returns indices into `filters`, compared case-insensitively; for example, a table saved as
// "account" matches "ACCOUNT".
std::vector<std::size_t> filtersForTable(const std::vector<SavedQbeFilter>& filters, const std::string& table) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (upper(filters[i].table) == upper(table)) found.push_back(i);
    return found;
}

}  // namespace vv::app
