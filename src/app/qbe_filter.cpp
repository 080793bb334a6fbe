/*
 * Turns query-by-example conditions into an xBase filter text. buildQbeExpression finds each
 * condition's field by a name match that ignores case, asks qbeConditionExpression for that
 * condition's part, and joins the parts that are not empty with .AND. The part is built by field
 * type (text, number, date or logical), and each builder throws a db::Error naming the field when
 * the value cannot be used. kCaptions is the one table that ties each operator to its caption and
 * sets the dialog's order.
 */
#include "app/qbe_filter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "db/date.h"
#include "db/error.h"

namespace vv::app {

namespace {

// The order here is the order qbeOperators returns and the dialog's combo box uses, so an
// operator's position here is its combo index.
constexpr std::array<std::pair<QbeOperator, const char*>, 11> kCaptions = {{
    {QbeOperator::Equals, "equals"},
    {QbeOperator::NotEquals, "does not equal"},
    {QbeOperator::Greater, "greater than"},
    {QbeOperator::GreaterOrEqual, "greater than or equal to"},
    {QbeOperator::Less, "less than"},
    {QbeOperator::LessOrEqual, "less than or equal to"},
    {QbeOperator::StartsWith, "starts with"},
    {QbeOperator::Contains, "contains"},
    {QbeOperator::NotContains, "does not contain"},
    {QbeOperator::IsNull, "is null"},
    {QbeOperator::IsNotNull, "is not null"},
}};

db::Error badValue(const db::FieldDef& field, const std::string& why) {
    return db::Error(db::ErrorKind::InvalidArgument, "Filter on " + field.name + ": " + why);
}

// Strips only spaces and tabs at both ends; empty or all-blank text gives an empty string. For
// example, " 12\t" gives "12".
std::string trimmed(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

bool isNumberType(db::FieldType type) {
    using T = db::FieldType;
    return type == T::Numeric || type == T::Float || type == T::Integer || type == T::Double || type == T::Currency;
}

// The comparison operators that both sides of a relation share.
const char* relation(QbeOperator op) {
    switch (op) {
        case QbeOperator::Equals: return "=";
        case QbeOperator::NotEquals: return "<>";
        case QbeOperator::Greater: return ">";
        case QbeOperator::GreaterOrEqual: return ">=";
        case QbeOperator::Less: return "<";
        case QbeOperator::LessOrEqual: return "<=";
        default: return nullptr;
    }
}

// Text operators over `subject`, a character expression, and the literal.
std::string textCondition(const std::string& subject, QbeOperator op, const std::string& literal) {
    // $ tests whether its left side occurs in its right side, so the literal goes first. Callers
    // never pass the null tests, and number and date fields send only the three text operators, so
    // the default case gets only the four ordering relations.
    switch (op) {
        case QbeOperator::Equals: return subject + " == " + literal;
        case QbeOperator::NotEquals: return "!(" + subject + " == " + literal + ")";
        case QbeOperator::StartsWith: return subject + " = " + literal;
        case QbeOperator::Contains: return literal + " $ " + subject;
        case QbeOperator::NotContains: return "!(" + literal + " $ " + subject + ")";
        default: return subject + " " + relation(op) + " " + literal;
    }
}

std::string textFieldCondition(const db::FieldDef& field, const QbeCondition& c, const QbeOptions& options) {
    std::string literal = xbaseLiteral(c.value);
    // Without case sensitivity both sides go through UPPER; for example, contains "ab" on NAME
    // gives UPPER('ab') $ UPPER(NAME).
    if (options.caseSensitive) return textCondition(field.name, c.op, literal);
    return textCondition("UPPER(" + field.name + ")", c.op, "UPPER(" + literal + ")");
}

// The number as the grid shows it, for the text operators.
std::string numberAsText(const db::FieldDef& field) {
    using T = db::FieldType;
    // Integer, Currency and Double fields use fixed widths instead of the field's own, and Integer
    // and Currency also use fixed decimals. For example, a Currency field AMT gives
    // ALLTRIM(STR(AMT, 20, 4)).
    int width = field.width;
    int decimals = field.decimals;
    if (field.type == T::Integer) width = 11, decimals = 0;
    if (field.type == T::Currency) width = 20, decimals = 4;
    if (field.type == T::Double) width = 20;
    return "ALLTRIM(STR(" + field.name + ", " + std::to_string(width) + ", " + std::to_string(decimals) + "))";
}

std::string numberCondition(const db::FieldDef& field, const QbeCondition& c) {
    // Only starts with, contains and does not contain reach this branch; they compare the trimmed
    // typed text with the number written as text.
    if (!relation(c.op)) return textCondition(numberAsText(field), c.op, xbaseLiteral(trimmed(c.value)));
    const std::string value = trimmed(c.value);
    double number = 0;
    const char* first = value.data();
    const char* last = value.data() + value.size();
    // A leading '+' is skipped so that "+5" reads as 5. An empty value, trailing characters, or a
    // value read as infinity or NaN is refused.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, number);
    if (ec != std::errc() || end != last || !std::isfinite(number))
        throw badValue(field, "\"" + c.value + "\" is not a number");
    // Written back in the shortest form that reads as the same number.
    std::array<char, 32> buffer{};
    // to_chars with no format writes the shortest text that reads back as the same double, so a
    // typed "1.50" with greater than gives PRICE > 1.5.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    return field.name + " " + relation(c.op) + " " + std::string(buffer.data(), written.ptr);
}

std::string dateCondition(const db::FieldDef& field, const QbeCondition& c) {
    // The text operators compare DTOC of the field, the date as text, with the trimmed typed
    // value.
    if (!relation(c.op)) return textCondition("DTOC(" + field.name + ")", c.op, xbaseLiteral(trimmed(c.value)));
    const std::optional<db::Date> date = db::Date::fromDisplay(trimmed(c.value));
    // An unreadable or empty date is refused. A valid one is written with dtos() and compared with
    // DTOS of the field.
    if (!date || date->isEmpty()) throw badValue(field, "\"" + c.value + "\" is not a date (MM/DD/yy)");
    return "DTOS(" + field.name + ") " + relation(c.op) + " '" + date->dtos() + "'";
}

std::string logicalCondition(const db::FieldDef& field, const QbeCondition& c) {
    std::string value = trimmed(c.value);
    // Upper-casing makes t, yes and .t. read alike, and a three-character .X. form is then cut to
    // its middle letter, so ".t." becomes "T".
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char ch) { return std::toupper(ch); });
    if (value.size() == 3 && value.front() == '.' && value.back() == '.') value = value.substr(1, 1);
    bool wanted = false;
    if (value == "T" || value == "Y" || value == "TRUE" || value == "YES")
        wanted = true;
    else if (value == "F" || value == "N" || value == "FALSE" || value == "NO")
        wanted = false;
    else
        throw badValue(field, "\"" + c.value + "\" is not a logical value (T or F)");
    // does not equal flips the wanted value, so the result is always the plain or the negated
    // field; does not equal F on PAID gives PAID.
    if (c.op == QbeOperator::NotEquals)
        wanted = !wanted;
    else if (c.op != QbeOperator::Equals)
        throw badValue(field, "a logical field can only equal or not equal a value");
    return wanted ? field.name : "!" + field.name;
}

}  // namespace

const std::vector<QbeOperator>& qbeOperators() {
    // Built once from kCaptions on first use and kept, so the returned reference stays valid for
    // every later call.
    static const std::vector<QbeOperator> all = [] {
        std::vector<QbeOperator> ops;
        for (const auto& [op, caption] : kCaptions) ops.push_back(op);
        return ops;
    }();
    return all;
}

const char* qbeOperatorCaption(QbeOperator op) {
    for (const auto& [o, caption] : kCaptions)
        if (o == op) return caption;
    return "";
}

// An exact, case-sensitive match against the captions; any other text gives nullopt.
std::optional<QbeOperator> qbeOperatorFromCaption(std::string_view caption) {
    for (const auto& [op, text] : kCaptions)
        if (caption == text) return op;
    return std::nullopt;
}

bool isQbeFieldType(db::FieldType type) {
    using T = db::FieldType;
    return type == T::Character || type == T::Logical || type == T::Date || type == T::DateTime || isNumberType(type);
}

db::FieldList qbeFields(const db::FieldList& fields) {
    db::FieldList result;
    std::copy_if(fields.begin(), fields.end(), std::back_inserter(result),
                 [](const db::FieldDef& f) { return isQbeFieldType(f.type); });
    return result;
}

std::string xbaseLiteral(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            throw db::Error(db::ErrorKind::InvalidArgument, "A filter value cannot hold a control character");
    std::string result;
    // Each round picks the delimiter pair whose closing character comes latest in the rest of the
    // text (or not at all), writes that prefix, and goes on with what is left. For example,
    // a'b"c]d gives [a'b"c] + ']d'. A non-empty text always loses at least one character per
    // round, because its first character can close at most one pair. An empty text gives ''.
    while (true) {
        // The longest piece one pair of delimiters can hold.
        struct Quote {
            char open, close;
        };
        constexpr Quote kQuotes[] = {{'\'', '\''}, {'"', '"'}, {'[', ']'}};
        const Quote* best = &kQuotes[0];
        std::size_t bestLength = 0;
        for (const Quote& q : kQuotes) {
            const std::size_t length = std::min(text.find(q.close), text.size());
            if (length > bestLength) best = &q, bestLength = length;
        }
        if (!result.empty()) result += " + ";
        result += best->open;
        result += text.substr(0, bestLength);
        result += best->close;
        text.remove_prefix(bestLength);
        if (text.empty()) return result;
    }
}

std::string qbeConditionExpression(const db::FieldDef& field, const QbeCondition& c, const QbeOptions& options) {
    // Unqueryable types are refused before the operator is looked at, so even the null tests fail
    // on them.
    if (!isQbeFieldType(field.type)) throw badValue(field, "fields of this type cannot be filtered");
    if (c.op == QbeOperator::IsNull) return "EMPTY(" + field.name + ")";
    if (c.op == QbeOperator::IsNotNull) return "!EMPTY(" + field.name + ")";
    // A text may be searched for blanks; any other value must be typed.
    if (field.type == db::FieldType::Character ? c.value.empty() : trimmed(c.value).empty()) return {};
    switch (field.type) {
        case db::FieldType::Character: return textFieldCondition(field, c, options);
        case db::FieldType::Logical: return logicalCondition(field, c);
        case db::FieldType::Date:
        case db::FieldType::DateTime: return dateCondition(field, c);
        // By isQbeFieldType, every queryable type left here is a number type.
        default: return numberCondition(field, c);
    }
}

std::string buildQbeExpression(const std::vector<QbeCondition>& conditions, const db::FieldList& fields,
                               const QbeOptions& options) {
    std::string expression;
    for (const QbeCondition& c : conditions) {
        // Names match when their ASCII letters agree regardless of case, so a condition naming
        // name finds the field NAME.
        auto field = std::find_if(fields.begin(), fields.end(), [&](const db::FieldDef& f) {
            return f.name.size() == c.field.size() &&
                   std::equal(f.name.begin(), f.name.end(), c.field.begin(),
                              [](unsigned char a, unsigned char b) { return std::toupper(a) == std::toupper(b); });
        });
        if (field == fields.end())
            throw db::Error(db::ErrorKind::FieldNotFound, "Filter: the table has no field " + c.field);
        std::string part = qbeConditionExpression(*field, c, options);
        // Left-out conditions add nothing, so .AND. goes only between kept parts; two kept parts A
        // and B with leadingParenthesis give (A) .AND. (B).
        if (part.empty()) continue;
        if (options.leadingParenthesis) part = "(" + part + ")";
        if (!expression.empty()) expression += " .AND. ";
        expression += part;
    }
    return expression;
}

}  // namespace vv::app
