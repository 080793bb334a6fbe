/*
 * Turns the call filter dialog's entries into an xBase-style expression, one readable line of
 * filter text and four report headings. Each filled entry adds a condition joined with .and. and a
 * phrase to the text. Dates, file code, salesperson and call type also replace their default
 * heading. A local Builder keeps expression and text in step, choosing each criterion's first or
 * later phrasing by whether anything came before it. Also gives the default headings and the
 * display text of an expression a window opens on.
 */
#include "calls/call_filter.h"

#include <string>

#include "shared/xbase_literal.h"

namespace vv::calls {

namespace {

// Every typed value passes through xbaseLiteral before it enters the expression.
std::string literal(const QString& text) { return shared::xbaseLiteral(text.toStdString()); }

QString shown(db::Date date) { return QString::fromStdString(date.display()); }

// Code entries count only with non-blank text, while free-text entries (names, addresses, city)
// count on any character, so a run of spaces still filters.
bool filledTrimmed(const QString& text) { return !text.trimmed().isEmpty(); }
bool filledUntrimmed(const QString& text) { return !text.isEmpty(); }

// Collects the parts: the first one sets, every later one is joined.
class Builder {
public:
    // Later text is appended with no separator, so each later phrase must carry its own leading "
    // and ".
    void add(const std::string& part, const QString& firstText, const QString& laterText) {
        if (expression_.empty()) {
            expression_ = part;
            text_ = firstText;
        } else {
            expression_ += " .and. " + part;
            text_ += laterText;
        }
    }
    const std::string& expression() const { return expression_; }
    const QString& text() const { return text_; }

private:
    std::string expression_;
    QString text_;
};

}  // namespace

std::array<QString, 4> allCallsHeadings() {
    return {QString::fromLatin1(kAllFiles), QString::fromLatin1(kAllDates), QString::fromLatin1(kAllCallTypes),
            QString::fromLatin1(kAllSalespersons)};
}

QString openCallsFilterText(const std::string& filter) {
    // Lower-cased with all spaces removed, so "FILE_CODE = ''" and "file_code=''" both mean every
    // call; any other expression is shown as it came in.
    QString squeezed = QString::fromStdString(filter).toLower();
    squeezed.remove(QLatin1Char(' '));
    const bool everyCall = squeezed.isEmpty() || squeezed == QStringLiteral("file_code=''") ||
                           squeezed == QStringLiteral("file_code=\"\"");
    return everyCall ? QString::fromLatin1(kAllCalls) : QString::fromStdString(filter);
}

shared::FilterResult buildCallFilter(const CallFilterEntries& e, const shared::UserFieldCaptions& userFieldLabels) {
    std::array<QString, 4> headings = allCallsHeadings();
    Builder b;

    const bool hasBegin = !e.begin.isEmpty();
    const bool hasEnd = !e.end.isEmpty();
    const std::string from = "dtos(date) >= '" + e.begin.dtos() + "'";
    const std::string to = "dtos(date) <= '" + e.end.dtos() + "'";
    if (hasBegin && hasEnd) {
        const QString between = shown(e.begin) + QStringLiteral(" and ") + shown(e.end);
        // Dates are added before any other criterion, so they always land in the first form and
        // need no later phrasing.
        b.add(from + " .and. " + to, QStringLiteral("Dates Between ") + between, {});
        headings[1] = QStringLiteral("Dates: Between ") + between;
    } else if (hasBegin) {
        b.add(from, QStringLiteral("Dates Later Than ") + shown(e.begin), {});
        headings[1] = QStringLiteral("Dates: Later Than ") + shown(e.begin);
    } else if (hasEnd) {
        b.add(to, QStringLiteral("Dates Earlier Than ") + shown(e.end), {});
        headings[1] = QStringLiteral("Dates: Earlier Than ") + shown(e.end);
    }

    // For example "AB" becomes AB followed by eight spaces, filling the ten-character field.
    if (filledTrimmed(e.fileCode)) {
        // Padded to the field's width, so it selects that account only.
        b.add("file_code = " + literal(e.fileCode.leftJustified(10, QLatin1Char(' '))),
              QStringLiteral("File Code = ") + e.fileCode, QStringLiteral(" and File Code = ") + e.fileCode);
        headings[0] = QStringLiteral("File: ") + e.fileCode;
    }
    if (filledUntrimmed(e.acctName))
        b.add("upper(acct_name) = " + literal(e.acctName), QStringLiteral("Acct Name = ") + e.acctName,
              QStringLiteral(" and Acct Name = ") + e.acctName);
    if (filledUntrimmed(e.addr1))
        b.add(literal(e.addr1) + " $ upper(Addr1)", QStringLiteral("Addr 1 = ") + e.addr1,
              QStringLiteral(" and Addr1 = ") + e.addr1);
    if (filledUntrimmed(e.addr2))
        b.add(literal(e.addr2) + " $ upper(Addr2)", QStringLiteral("Addr 2 = ") + e.addr2,
              QStringLiteral(" and Addr2 = ") + e.addr2);
    if (filledUntrimmed(e.city))
        b.add("upper(city) = " + literal(e.city), QStringLiteral("City = ") + e.city,
              QStringLiteral(" and City = ") + e.city);
    if (filledUntrimmed(e.lastName))
        b.add("upper(c_last) = " + literal(e.lastName), QStringLiteral("Last Name = ") + e.lastName,
              QStringLiteral(" and Last Name = ") + e.lastName);
    if (filledTrimmed(e.salesId)) {
        b.add("sales_id = " + literal(e.salesId), QStringLiteral("Salesperson = ") + e.salesId,
              QStringLiteral(" and Sales Id = ") + e.salesId);
        headings[3] = QStringLiteral("Salesperson: ") + e.salesId;
    }
    if (filledTrimmed(e.callType)) {
        b.add("call_type = " + literal(e.callType), QStringLiteral("Call Type = ") + e.callType,
              QStringLiteral(" and Call Type = ") + e.callType);
        headings[2] = QStringLiteral("Call Types: ") + e.callType;
    }
    if (filledTrimmed(e.segment))
        b.add("segment = " + literal(e.segment), QStringLiteral("Segment = ") + e.segment,
              QStringLiteral(" and Segment = ") + e.segment);
    // Number n takes userCodes[n-1] and the caption at n in userFieldLabels, e.g. n = 2 uses
    // userCodes[1] and caption 2.
    for (int n = 1; n <= 5; ++n) {
        const QString& code = e.userCodes[static_cast<std::size_t>(n - 1)];
        if (!filledTrimmed(code)) continue;
        const QString label = QString::fromStdString(userFieldLabels[n]);
        b.add("u_code" + std::to_string(n) + " = " + literal(code), label + QStringLiteral(" = ") + code,
              QStringLiteral(" and ") + label + QStringLiteral(" = ") + code);
    }

    shared::FilterResult result;
    result.expression = b.expression();
    // With nothing filled, the expression stays empty and the text reads "All Calls".
    result.filterText = b.text().isEmpty() ? QString::fromLatin1(kAllCalls) : b.text();
    result.headerLines = headings;
    return result;
}

}  // namespace vv::calls
