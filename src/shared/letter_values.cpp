/*
 * Builds what letters are filled with. contactLetterValues reads a record's fields, and the
 * salesperson's when found, into LetterValues. letterMarkers, letterDate, letterHeading and
 * addressBlock turn those values into marker pairs and clipboard text, trimming each field's
 * trailing padding through plain, and every clipboard line ends with CR LF.
 */
#include "shared/letter_values.h"

#include <QLocale>

#include "db/table.h"

namespace vv::shared {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Stored field texts carry the field's padding; a letter shows the words.
QString plain(const QString& text) {
    // Only trailing whitespace goes: "  Acme  " becomes "  Acme".
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) --end;
    return text.left(end);
}

}  // namespace

LetterMarkers letterMarkers(const LetterValues& v) {
    // An invalid date gives <<DATE>> an empty value; the vector's order is the replacement order.
    return {
        {QStringLiteral("<<DATE>>"), v.date.isValid() ? letterDate(v.date) : QString()},
        {QStringLiteral("<<FILECODE>>"), plain(v.fileCode)},
        {QStringLiteral("<<ACCTNAME>>"), plain(v.acctName)},
        {QStringLiteral("<<CSAL>>"), plain(v.cSal)},
        {QStringLiteral("<<CFIRST>>"), plain(v.cFirst)},
        {QStringLiteral("<<CLAST>>"), plain(v.cLast)},
        {QStringLiteral("<<CPHONE>>"), plain(v.cPhone)},
        {QStringLiteral("<<CEXT>>"), plain(v.cExt)},
        {QStringLiteral("<<CFAX>>"), plain(v.cFax)},
        {QStringLiteral("<<CTITLE>>"), plain(v.cTitle)},
        {QStringLiteral("<<ADDR1>>"), plain(v.addr1)},
        {QStringLiteral("<<ADDR2>>"), plain(v.addr2)},
        {QStringLiteral("<<CITY>>"), plain(v.city)},
        {QStringLiteral("<<STATE>>"), plain(v.state)},
        {QStringLiteral("<<ZIP>>"), plain(v.zip)},
        {QStringLiteral("<<EMAIL>>"), plain(v.email)},
        {QStringLiteral("<<SALESID>>"), plain(v.salesName)},
        {QStringLiteral("<<SALESTITLE>>"), plain(v.salesTitle)},
    };
}

QString letterDate(const QDate& date) {
    // Example: 5 March 1999 with an English system locale gives "March 5, 1999"; the day has no
    // leading zero.
    return QLocale::system().standaloneMonthName(date.month(), QLocale::LongFormat) + u' ' +
           QString::number(date.day()) + QStringLiteral(", ") + QString::number(date.year());
}

QString letterHeading(const QDate& date) { return letterDate(date) + kLineEnd + kLineEnd + kLineEnd; }

QString addressBlock(const LetterValues& v) {
    const QString sal = plain(v.cSal);
    QString block;
    // An empty salutation is left out together with its following space.
    block += (sal.isEmpty() ? QString() : sal + u' ') + plain(v.cFirst) + u' ' + plain(v.cLast) + kLineEnd;
    block += plain(v.acctName) + kLineEnd;
    block += plain(v.addr1) + kLineEnd;
    // Only ADDR2 may drop its line; the other lines are written even when empty.
    if (!plain(v.addr2).isEmpty()) block += plain(v.addr2) + kLineEnd;
    block += plain(v.city) + QStringLiteral(", ") + plain(v.state) + QStringLiteral("  ") + plain(v.zip) + kLineEnd;
    block += kLineEnd;
    block += QStringLiteral("Dear ") + sal + u' ' + plain(v.cLast) + u':' + kLineEnd;
    block += kLineEnd;
    return block;
}

LetterValues contactLetterValues(const db::Table& record, db::Table* salespeople, const QDate& today) {
    // A field the table lacks gives an empty string instead of being read.
    auto text = [](const db::Table& t, std::string_view field) {
        return t.hasField(field) ? QString::fromStdString(t.getText(field)) : QString();
    };
    LetterValues v;
    v.date = today;
    v.fileCode = text(record, "FILE_CODE");
    v.acctName = text(record, "ACCT_NAME");
    v.cSal = text(record, "C_SAL");
    v.cFirst = text(record, "C_FIRST");
    v.cLast = text(record, "C_LAST");
    v.cPhone = text(record, "C_PHONE");
    v.cExt = text(record, "C_EXT");
    v.cFax = text(record, "C_FAX");
    v.cTitle = text(record, "C_TITLE");  // calls have one, traces not
    v.addr1 = text(record, "ADDR1");
    v.addr2 = text(record, "ADDR2");
    v.city = text(record, "CITY");
    v.state = text(record, "STATE");
    v.zip = text(record, "ZIP");
    v.email = text(record, "EMAIL");
    // Salesperson values are filled only when a table is given and the record's SALES_ID is found;
    // otherwise both stay empty.
    if (salespeople && salespeople->seek(record.getText("SALES_ID"))) {
        // First and last names are trimmed at both ends before being joined with one space.
        v.salesName = text(*salespeople, "SFIRST").trimmed() + QLatin1Char(' ') + text(*salespeople, "SLAST").trimmed();
        v.salesTitle = text(*salespeople, "TITLE");
    }
    return v;
}

}  // namespace vv::shared
