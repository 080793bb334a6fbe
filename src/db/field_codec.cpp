/*
 * Reads and writes single field values inside a raw DBF record buffer, each addressed by its
 * FieldDef's offset and width. Integer, Double, Currency and DateTime are little-endian binary,
 * read and written through readLe and writeLe. Character, Numeric, Float and Date are ASCII padded
 * with blanks. Memo-like fields hold a block number, stored as 4 binary bytes when the width is 4
 * and as right-aligned digits otherwise. The setters throw InvalidArgument through doesNotFit on a
 * wrong field type or a value that does not fit, while the getters shown turn unreadable contents
 * into 0, empty text or an empty Date.
 */
#include "db/field_codec.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "db/byte_order.h"
#include "db/error.h"

namespace vv::db::field_codec {
namespace {

// Prefixes the message with the field's name so the caller can tell which field failed.
[[noreturn]] void doesNotFit(const FieldDef& f, const std::string& why) {
    throw Error(ErrorKind::InvalidArgument, "Field " + f.name + ": " + why);
}

// Strips spaces only, not NUL bytes, unlike text(). An all-blank input gives an empty view.
std::string_view trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// from_chars does not accept a leading '+', hence the prefix removal. It stops at the first byte
// that does not fit, so "12abc" reads as 12. Blank or unreadable input gives 0.
double parseNumber(std::string_view s) {
    s = trimmed(s);
    if (s.empty()) return 0;
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() ? v : 0;
}

}  // namespace

// Binary types count as blank when all their bytes are zero. Memo-like fields count as blank when
// the block is 0 or unreadable (nullopt becomes 0). Logical fields count as blank on ' ', '?' or
// NUL. All other types count as blank when they hold only spaces and NULs.
bool isBlank(const FieldDef& f, const unsigned char* record) {
    const auto b = bytes(f, record);
    switch (f.type) {
        case FieldType::Integer:
        case FieldType::Double:
        case FieldType::Currency:
        case FieldType::DateTime: return b.find_first_not_of('\0') == std::string_view::npos;
        case FieldType::Memo:
        case FieldType::General:
        case FieldType::Picture:
        case FieldType::Blob: return memoBlock(f, record).value_or(0) == 0;
        case FieldType::Logical: return b[0] == ' ' || b[0] == '?' || b[0] == '\0';
        // The explicit length 2 keeps the NUL in the set; a plain literal would end before it.
        default: return b.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
    }
}

// Trailing spaces and NULs are cut, leading ones kept. A field holding only those gives an empty
// view.
std::string_view text(const FieldDef& f, const unsigned char* record) {
    auto b = bytes(f, record);
    const auto e = b.find_last_not_of(std::string_view(" \0", 2));
    return e == std::string_view::npos ? std::string_view{} : b.substr(0, e + 1);
}

double number(const FieldDef& f, const unsigned char* record) {
    const unsigned char* p = record + f.offset;
    switch (f.type) {
        // The cast through int32_t restores the sign of the stored bits.
        case FieldType::Integer: return static_cast<int32_t>(readLe32(p));
        case FieldType::Double: {
            const uint64_t bits = readLe64(p);
            double v;
            // memcpy moves the raw bits into the double without converting them.
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        // The stored integer counts ten-thousandths: 123456 reads as 12.3456.
        case FieldType::Currency: return static_cast<double>(static_cast<int64_t>(readLe64(p))) / 10000.0;
        default: return parseNumber(bytes(f, record));
    }
}

Date date(const FieldDef& f, const unsigned char* record) {
    if (f.type == FieldType::DateTime) {
        // Day numbers of the years 1 to 9999; anything else is damage, shown as no date.
        constexpr int32_t kFirstDay = 1721426, kLastDay = 5373484;
        const auto jd = static_cast<int32_t>(readLe32(record + f.offset));
        return jd >= kFirstDay && jd <= kLastDay ? Date::fromJulian(jd) : Date{};
    }
    // Date fields are parsed from their 8 ASCII digits, and anything fromDtos rejects reads as an
    // empty Date.
    return Date::fromDtos(bytes(f, record)).value_or(Date{});
}

uint32_t milliseconds(const FieldDef& f, const unsigned char* record) {
    // The time is the second group of 4 bytes; other field types give 0.
    return f.type == FieldType::DateTime ? readLe32(record + f.offset + 4) : 0;
}

bool logical(const FieldDef& f, const unsigned char* record) {
    const char c = static_cast<char>(record[f.offset]);
    // Unset values (' ', '?') read as false.
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// Width 4 is read as a binary number. Otherwise the trimmed text must be digits only: blank gives
// 0, while "1x" or an overflow gives nullopt.
std::optional<uint32_t> memoBlock(const FieldDef& f, const unsigned char* record) {
    if (f.width == 4) return readLe32(record + f.offset);
    const auto s = trimmed(bytes(f, record));
    if (s.empty()) return 0;
    uint32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string formatNumber(const FieldDef& f, const unsigned char* record) {
    switch (f.type) {
        case FieldType::Integer: return std::to_string(static_cast<int32_t>(readLe32(record + f.offset)));
        case FieldType::Double:
        case FieldType::Currency: {
            char buf[64];
            // Currency always shows 4 decimals, e.g. 12.3456. Double uses the field's decimals.
            const int decimals = f.type == FieldType::Currency ? 4 : f.decimals;
            auto r = std::to_chars(buf, buf + sizeof buf, number(f, record), std::chars_format::fixed, decimals);
            return std::string(buf, r.ptr);
        }
        // ASCII numbers are returned as stored, without the padding blanks.
        default: return std::string(trimmed(bytes(f, record)));
    }
}

void setText(const FieldDef& f, unsigned char* record, std::string_view value) {
    if (f.type != FieldType::Character && f.type != FieldType::Varchar) doesNotFit(f, "is not a character field");
    // A longer value is accepted only when everything past the width is blanks: "ABC  " fits width
    // 3 as "ABC", while "ABCD" throws.
    if (value.size() > f.width) {
        // Blanks past the width are padding anyway; anything else would be lost.
        if (value.find_first_not_of(' ', f.width) != std::string_view::npos)
            doesNotFit(f, "the text is " + std::to_string(value.size()) + " characters long, the field holds " +
                              std::to_string(f.width));
        value = value.substr(0, f.width);
    }
    std::memcpy(record + f.offset, value.data(), value.size());
    // The rest of the field is filled with blanks.
    std::memset(record + f.offset + value.size(), ' ', f.width - value.size());
}

void setNumber(const FieldDef& f, unsigned char* record, double value) {
    unsigned char* p = record + f.offset;
    // Checked before the switch, so NaN and infinities are rejected for every numeric type,
    // including Double.
    if (!std::isfinite(value)) doesNotFit(f, "the number is not finite");
    switch (f.type) {
        case FieldType::Integer: {
            // Rounded first, then range-checked against int32_t: 2.5 is stored as 3.
            const double r = std::round(value);
            if (r < -2147483648.0 || r > 2147483647.0) doesNotFit(f, "the number is out of range");
            writeLe32(p, static_cast<uint32_t>(static_cast<int32_t>(r)));
            return;
        }
        case FieldType::Double: {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            writeLe64(p, bits);
            return;
        }
        case FieldType::Currency: {
            // Rounds to 4 decimals: 1.23456 scales to 12345.6 and is stored as 12346.
            const double scaled = std::round(value * 10000.0);
            if (std::fabs(scaled) > 9.2e18) doesNotFit(f, "the number is out of range");
            writeLe64(p, static_cast<uint64_t>(static_cast<int64_t>(scaled)));
            return;
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            char buf[64];
            // Fixed notation with exactly f.decimals digits after the point.
            auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, f.decimals);
            std::string_view s(buf, r.ptr - buf);
            // A value that rounds to zero loses its minus sign: -0.001 with 2 decimals gives
            // "-0.00", which is stored as "0.00".
            if (s == "-0" || (s.starts_with("-0.") && s.find_first_not_of("0.", 1) == std::string_view::npos))
                s.remove_prefix(1);
            // The text must fit the whole width, point and sign included: 12345.6 with 1 decimal
            // is 7 characters and throws for width 6.
            if (s.size() > f.width)
                doesNotFit(f, "the number " + std::string(s) + " does not fit " + std::to_string(f.width) + " places");
            std::memset(p, ' ', f.width - s.size());
            // Right-aligned, with blanks in front.
            std::memcpy(p + f.width - s.size(), s.data(), s.size());
            return;
        }
        default: doesNotFit(f, "is not a numeric field");
    }
}

void setDate(const FieldDef& f, unsigned char* record, Date value) {
    if (f.type == FieldType::DateTime) {
        // An empty date is stored as day 0. The time half is always reset to 0.
        writeLe32(record + f.offset, value.isEmpty() ? 0 : static_cast<uint32_t>(value.julian()));
        writeLe32(record + f.offset + 4, 0);
        return;
    }
    if (f.type != FieldType::Date) doesNotFit(f, "is not a date field");
    const std::string s = value.dtos();
    std::memcpy(record + f.offset, s.data(), 8);
}

// Writes only 'T' or 'F'; setBlank is the way to get an unset value.
void setLogical(const FieldDef& f, unsigned char* record, bool value) {
    if (f.type != FieldType::Logical) doesNotFit(f, "is not a logical field");
    record[f.offset] = value ? 'T' : 'F';
}

void setMemoBlock(const FieldDef& f, unsigned char* record, uint32_t block) {
    unsigned char* p = record + f.offset;
    if (f.width == 4) {
        writeLe32(p, block);
        return;
    }
    // The digit form is cleared to blanks first, so block 0 leaves the field all blanks, and any
    // other number is written right-aligned.
    std::memset(p, ' ', f.width);
    if (block == 0) return;
    const std::string s = std::to_string(block);
    if (s.size() > f.width) doesNotFit(f, "the memo block number is too large");
    std::memcpy(p + f.width - s.size(), s.data(), s.size());
}

// Binary types become all zero bytes, memo-like fields block 0, and every other type blanks, which
// a Logical field reads back as unset.
void setBlank(const FieldDef& f, unsigned char* record) {
    switch (f.type) {
        case FieldType::Integer:
        case FieldType::Double:
        case FieldType::Currency:
        case FieldType::DateTime: std::memset(record + f.offset, 0, f.width); break;
        case FieldType::Memo:
        case FieldType::General:
        case FieldType::Picture:
        case FieldType::Blob: setMemoBlock(f, record, 0); break;
        default: std::memset(record + f.offset, ' ', f.width);
    }
}

}  // namespace vv::db::field_codec
