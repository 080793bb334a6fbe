/*
 * Turns a field layout text into a db::FieldList and picks named fields out of one. parseLayout
 * splits the text at semicolons and hands each trimmed entry to parseEntry, which reads a name, a
 * space, a type letter and its size. pickFields splits a name list at commas and copies the
 * matching source fields in the list's order, comparing names without regard to ASCII case. Both
 * skip empty items and throw db::Error at the first bad entry or unknown name.
 */
#include "data/layout.h"

#include <charconv>
#include <string>

#include "db/error.h"

namespace vv::data {

namespace {

// Strips only spaces, line feeds and tabs from both ends; a carriage return stays.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Calls fn on each trimmed, non-empty piece between separators, so "a;;b;" gives a and b; the last
// piece needs no separator after it.
template <typename Fn>
void forEachItem(std::string_view text, char separator, Fn fn) {
    while (!text.empty()) {
        const auto end = text.find(separator);
        const auto item = trim(text.substr(0, end));
        if (!item.empty()) fn(item);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Accepts only the whole string as a decimal number from 0 to 255, the range of the uint8_t it is
// stored in; empty text, trailing characters or a negative number fail.
bool parseNumber(std::string_view s, int& out) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0 && out <= 255;
}

// Compares with only ASCII a-z folded to upper case; other bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

// Example: "AMOUNT N8,2" splits at the first space into the name AMOUNT and the type "N8,2",
// giving Numeric, width 8, decimals 2.
db::FieldDef parseEntry(std::string_view entry) {
    auto bad = [&] {
        throw db::Error(db::ErrorKind::InvalidArgument, "Bad field layout entry \"" + std::string(entry) + "\"");
    };
    const auto space = entry.find(' ');
    if (space == std::string_view::npos) bad();
    db::FieldDef f;
    f.name = std::string(entry.substr(0, space));
    const auto type = trim(entry.substr(space + 1));
    if (type.empty()) bad();
    // Everything after the type letter; it is safe because type is known to be non-empty.
    const auto size = type.substr(1);
    int width = 0, decimals = 0;
    switch (type.front()) {
        case 'C':
            f.type = db::FieldType::Character;
            if (!parseNumber(size, width) || width == 0) bad();
            break;
        case 'N': {
            f.type = db::FieldType::Numeric;
            const auto comma = size.find(',');
            // Without a comma the whole size is the width and decimals stay 0; decimals are not
            // checked against the width.
            if (!parseNumber(size.substr(0, comma), width) || width == 0) bad();
            if (comma != std::string_view::npos && !parseNumber(size.substr(comma + 1), decimals)) bad();
            break;
        }
        case 'D':
            f.type = db::FieldType::Date;
            width = 8;
            break;
        case 'L':
            f.type = db::FieldType::Logical;
            width = 1;
            break;
        case 'M':
            f.type = db::FieldType::Memo;
            width = 10;
            break;
        default: bad();
    }
    // Date, logical and memo fields have fixed widths, so any size after their letter, as in "D8",
    // is an error.
    if ((f.type == db::FieldType::Date || f.type == db::FieldType::Logical || f.type == db::FieldType::Memo) &&
        !size.empty())
        bad();
    // The casts cannot lose bits, since parseNumber allowed only 0 to 255.
    f.width = static_cast<uint8_t>(width);
    f.decimals = static_cast<uint8_t>(decimals);
    return f;
}

}  // namespace

db::FieldList parseLayout(std::string_view text) {
    db::FieldList fields;
    forEachItem(text, ';', [&](std::string_view entry) { fields.push_back(parseEntry(entry)); });
    return fields;
}

// Example: names "key, Name" against fields KEY, NAME, DAY give KEY then NAME; an unknown name
// throws FieldNotFound naming tableName.
db::FieldList pickFields(const db::FieldList& source, std::string_view names, std::string_view tableName) {
    db::FieldList fields;
    forEachItem(names, ',', [&](std::string_view name) {
        for (const auto& f : source) {
            if (sameName(f.name, name)) {
                fields.push_back(f);
                return;
            }
        }
        throw db::Error(db::ErrorKind::FieldNotFound, std::string(tableName) + " has no field " + std::string(name));
    });
    return fields;
}

}  // namespace vv::data
