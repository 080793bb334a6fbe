// Field nodes: each reads its value straight from the record's bytes.
#include <cstring>

#include "db/byte_order.h"
#include "db/error.h"
#include "db/expr_node.h"
#include "db/expr_text.h"
#include "db/field_codec.h"

namespace vv::db::expr {
namespace {

// Reports the field's width as its fixed width, so a caller can know the text length before any
// record is read.
class CharacterField final : public Node {
public:
    CharacterField(const FieldDef& f, std::size_t position) : Node(ValueType::Character, position), field_(f) {
        setVarying();
        setFixedWidth(f.width);
    }
    std::string_view text(EvalContext& ctx) const override {
        // The view points straight into the record buffer, with the trailing blanks kept, so it is
        // only valid while that record's bytes are.
        return {reinterpret_cast<const char*>(ctx.record.data + field_.offset), field_.width};
    }
    // Exposes the definition so other code can tell that this node is a plain character field.
    const FieldDef* characterField() const override { return &field_; }

private:
    FieldDef field_;
};

class MemoField final : public Node {
public:
    MemoField(const FieldDef& f, std::size_t position) : Node(ValueType::Character, position), field_(f) {
        setVarying();
    }
    std::string_view text(EvalContext& ctx) const override {
        // With no memo source attached to the record, a memo reads as empty text.
        if (ctx.record.memos == nullptr) return {};
        // The memo text is handed to ctx.scratch.keep, and the view it returns is what this node
        // gives back.
        return ctx.scratch.keep(ctx.record.memos->memoText(field_, ctx.record.data));
    }

private:
    FieldDef field_;
};

// Every entry is exactly representable as a double, and it is indexed by the count of fraction
// digits, which can be at most 15 because the total digit count is capped at 15.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// 'N' and 'F': right-aligned ASCII. Up to 15 digits the value is read as an
// integer and divided by a power of ten: both exact, so the one rounding of
// the division gives the same double as a full decimal parser.
class NumericField final : public Node {
public:
    NumericField(const FieldDef& f, std::size_t position) : Node(ValueType::Numeric, position), field_(f) {
        setVarying();
    }
    double number(EvalContext& ctx) const override {
        const unsigned char* p = ctx.record.data + field_.offset;
        const int w = field_.width;
        int i = 0;
        while (i < w && p[i] == ' ') ++i;
        // An all-blank field reads as 0.
        if (i == w) return 0;
        bool negative = false;
        // At most one sign is accepted, and only directly before the digits.
        if (p[i] == '-' || p[i] == '+') negative = p[i++] == '-';
        uint64_t mantissa = 0;
        int digits = 0, decimals = 0;
        // Integer and fraction digits go into one integer mantissa, and `decimals` counts the
        // fraction digits. For " -12.50" (width 7) this gives mantissa 1250, 4 digits and 2
        // decimals, so the result is 1250 / 100 = 12.5, negated to -12.5.
        for (; i < w && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) mantissa = mantissa * 10 + (p[i] - '0');
        if (i < w && p[i] == '.')
            for (++i; i < w && p[i] >= '0' && p[i] <= '9'; ++i, ++digits, ++decimals)
                mantissa = mantissa * 10 + (p[i] - '0');
        while (i < w && p[i] == ' ') ++i;
        // Anything other than trailing blanks after the number (an exponent, for example), no
        // digits at all, or more than 15 digits goes to the general field_codec::number instead.
        // Up to 15 digits the mantissa stays below 2^53 and is therefore exact.
        if (i != w || digits == 0 || digits > 15) return field_codec::number(field_, ctx.record.data);
        const double v = static_cast<double>(mantissa) / kPow10[decimals];
        return negative ? -v : v;
    }

private:
    FieldDef field_;
};

// Binary fields are decoded entirely by field_codec::number.
class BinaryNumberField final : public Node {  // I, B, Y
public:
    BinaryNumberField(const FieldDef& f, std::size_t position) : Node(ValueType::Numeric, position), field_(f) {
        setVarying();
    }
    double number(EvalContext& ctx) const override { return field_codec::number(field_, ctx.record.data); }

private:
    FieldDef field_;
};

class DateField final : public Node {
public:
    DateField(const FieldDef& f, std::size_t position) : Node(ValueType::Date, position), field_(f) { setVarying(); }
    int32_t date(EvalContext& ctx) const override {
        int y, m, d;
        // Bytes that storedDate rejects, blanks included, give 0, which the date nodes treat as
        // the blank date.
        if (!storedDate(ctx.record.data + field_.offset, y, m, d)) return 0;
        return Date::fromYmd(y, m, d).julian();
    }
    const FieldDef* dateField() const override { return &field_; }

private:
    FieldDef field_;
};

class DateTimeField final : public Node {  // the date part only
public:
    DateTimeField(const FieldDef& f, std::size_t position) : Node(ValueType::Date, position), field_(f) {
        setVarying();
    }
    int32_t date(EvalContext& ctx) const override {
        // The first 4 bytes are a little-endian day number, and the time part is ignored. A value
        // outside kMinJulian..kMaxJulian reads as the blank date 0.
        const auto jd = static_cast<int32_t>(readLe32(ctx.record.data + field_.offset));
        return jd >= kMinJulian && jd <= kMaxJulian ? jd : 0;
    }

private:
    FieldDef field_;
};

class LogicalField final : public Node {
public:
    LogicalField(const FieldDef& f, std::size_t position) : Node(ValueType::Logical, position), field_(f) {
        setVarying();
    }
    bool logical(EvalContext& ctx) const override {
        const unsigned char c = ctx.record.data[field_.offset];
        // Only T, t, Y and y are true, so a blank, '?' or any other byte reads as false.
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    // Reports itself cheap because it reads a single byte.
    bool cheap() const override { return true; }

private:
    FieldDef field_;
};

}  // namespace

// Chooses the node class from the field type. The `needs` check makes sure the field is at least
// as wide as the bytes that node reads, so a 2-byte Integer field is refused here rather than read
// past its end. Character, memo-like and numeric fields get no width check.
NodePtr makeField(const FieldDef& f, std::size_t position) {
    auto needs = [&](int bytes) {
        if (f.width < bytes)
            throw ExpressionError(
                "Field " + f.name + " at position " + std::to_string(position) + " is too narrow for its type",
                position);
    };
    switch (f.type) {
        case FieldType::Character: return std::make_unique<CharacterField>(f, position);
        case FieldType::Memo:
        case FieldType::General:
        case FieldType::Picture:
        case FieldType::Blob: return std::make_unique<MemoField>(f, position);
        case FieldType::Numeric:
        case FieldType::Float: return std::make_unique<NumericField>(f, position);
        case FieldType::Integer: needs(4); return std::make_unique<BinaryNumberField>(f, position);
        case FieldType::Double:
        case FieldType::Currency: needs(8); return std::make_unique<BinaryNumberField>(f, position);
        case FieldType::Date: needs(8); return std::make_unique<DateField>(f, position);
        case FieldType::DateTime: needs(4); return std::make_unique<DateTimeField>(f, position);
        case FieldType::Logical: needs(1); return std::make_unique<LogicalField>(f, position);
        // Any other type falls through to the error below, which names the type letter.
        default: break;
    }
    throw ExpressionError("Field " + f.name + " at position " + std::to_string(position) + " has type " +
                              std::string(1, static_cast<char>(f.type)) + ", which expressions cannot read",
                          position);
}

}  // namespace vv::db::expr
