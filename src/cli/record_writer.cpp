/*
 * Writes table records to a stream as CSV or JSON. The constructor copies the field names and
 * types, begin writes the header row or the opening bracket, write emits the current record, and
 * end closes the array and flushes. Calls go begin, one write per record, end. write reads fields
 * by position, so the table given to it has the layout of the one the writer was built from.
 */
#include "cli/record_writer.h"

#include <charconv>
#include <cstdio>

#include "db/field_codec.h"

namespace vv::cli {

using db::FieldType;

std::string jsonQuote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

RecordWriter::RecordWriter(std::ostream& out, const db::Table& table, DumpFormat format, bool withDeletedColumn)
    : out_(out), format_(format), deletedColumn_(withDeletedColumn) {
    for (const auto& f : table.fields()) {
        names_.push_back(f.name);
        types_.push_back(f.type);
    }
}

void RecordWriter::begin() {
    if (format_ == DumpFormat::Json) {
        out_ << "[";
        return;
    }
    out_ << "RECNO";
    if (deletedColumn_) out_ << ",DELETED";
    for (const auto& n : names_) out_ << ',' << n;
    out_ << '\n';
}

// Dates come out as ISO text; blank tells the caller the field is empty so JSON can write null.
std::string RecordWriter::valueText(const db::Table& table, int index, bool& blank) const {
    blank = table.isBlank(index);
    switch (types_[index]) {
        case FieldType::Date: return table.getDate(index).iso();
        case FieldType::DateTime: {
            if (blank) return {};
            const auto& f = table.fields()[index];
            const uint32_t ms = db::field_codec::milliseconds(f, table.recordBytes().data());
            char buf[16];
            // The time of day from the millisecond count: 45296000 gives T12:34:56, and hours wrap
            // at 24.
            std::snprintf(buf, sizeof buf, "T%02u:%02u:%02u", ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60);
            return table.getDate(index).iso() + buf;
        }
        default: return table.getText(index);
    }
}

void RecordWriter::write(const db::Table& table) {
    if (format_ == DumpFormat::Csv) {
        out_ << table.recno();
        if (deletedColumn_) out_ << ',' << (table.isDeleted() ? "T" : "F");
        for (std::size_t i = 0; i < names_.size(); ++i) {
            bool blank;
            out_ << ',' << csvQuote(valueText(table, static_cast<int>(i), blank));
        }
        out_ << '\n';
        return;
    }
    // The first record starts on a new line after the bracket, later ones after a comma, so no
    // trailing comma is written.
    out_ << (first_ ? "\n" : ",\n") << "  {\"RECNO\": " << table.recno();
    first_ = false;
    if (deletedColumn_) out_ << ", \"DELETED\": " << (table.isDeleted() ? "true" : "false");
    for (std::size_t i = 0; i < names_.size(); ++i) {
        bool blank;
        const std::string text = valueText(table, static_cast<int>(i), blank);
        out_ << ", " << jsonQuote(names_[i]) << ": ";
        switch (types_[i]) {
            case FieldType::Numeric:
            case FieldType::Float:
            case FieldType::Integer:
            case FieldType::Double:
            case FieldType::Currency: {
                // A blank numeric writes null, except an Integer field, which always writes its
                // number.
                if (blank && types_[i] != FieldType::Integer) {
                    out_ << "null";
                    break;
                }
                char buf[64];
                auto r = std::to_chars(buf, buf + sizeof buf, table.getNumber(static_cast<int>(i)));
                out_ << std::string_view(buf, r.ptr - buf);
                break;
            }
            // A non-blank logical is true only for the text T.
            case FieldType::Logical: out_ << (blank ? "null" : text == "T" ? "true" : "false"); break;
            case FieldType::Date:
            case FieldType::DateTime: out_ << (blank ? "null" : jsonQuote(text)); break;
            default: out_ << jsonQuote(text);
        }
    }
    out_ << "}";
}

void RecordWriter::end() {
    // An empty dump closes as "[]", one with records puts "]" on its own line.
    if (format_ == DumpFormat::Json) out_ << (first_ ? "]\n" : "\n]\n");
    out_.flush();
}

}  // namespace vv::cli
