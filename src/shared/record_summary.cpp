/*
 * Builds a one-line name for a table's current record from whichever of its fields exist, leaving
 * out any part that is missing or empty, and puts it on its own line below a question.
 */
#include "shared/record_summary.h"

#include <string>

#include <QStringList>

#include "db/table.h"

namespace vv::shared {
namespace {

std::string textOf(const db::Table& table, const char* field) {
    return table.hasField(field) ? table.getText(field) : std::string();
}

}  // namespace

QString recordSummary(const db::Table& table, const char* dateField) {
    // simplified() drops the lone space when both names are empty, so "" + " " + "" gives an empty
    // text and the account name is used instead.
    QString who = QString::fromStdString(textOf(table, "C_FIRST") + " " + textOf(table, "C_LAST")).simplified();
    if (who.isEmpty()) who = QString::fromStdString(textOf(table, "ACCT_NAME")).simplified();
    QStringList parts;
    for (const QString& part :
         {QString::fromStdString(table.hasField(dateField) ? table.getDate(dateField).display() : std::string()),
          QString::fromStdString(textOf(table, table.hasField("FILE_CODE") ? "FILE_CODE" : "CORP_NO")).trimmed(), who})
        if (!part.isEmpty()) parts << part;
    // Parts are joined by two spaces, e.g. date, code and name give "12/15/26  ACME  Jane Doe";
    // with all three empty the result is empty and questionNaming returns the question alone.
    return parts.join(QStringLiteral("  "));
}

QString questionNaming(const QString& question, const db::Table& table, const char* dateField) {
    const QString summary = recordSummary(table, dateField);
    return summary.isEmpty() ? question : question + QStringLiteral("\n\n") + summary;
}

}  // namespace vv::shared
