/*
 * Backs Move to Next Office Day. It reads the office days from the program settings, lists a
 * table's open overdue traces by walking a copy of it, and turns a MoveResult into the message
 * shown. None of these change a record.
 */
#include "traces/office_day_move.h"

#include <QDate>
#include <QLocale>

#include "shared/list_copy.h"
#include "shared/program_preferences.h"
#include "traces/trace_rules.h"

namespace vv::traces {

OfficeDays configuredOfficeDays(const std::string& programFolder) {
    const std::optional<std::string> text = shared::storedOfficeDays(programFolder);
    // fromText gets no problem list here, so words it cannot read are dropped without notice.
    return text ? OfficeDays::fromText(*text) : OfficeDays{};
}

std::vector<uint32_t> overdueOpenTraces(const db::Table& list, db::Date today) {
    auto walk = shared::openListCopy(list);
    std::vector<uint32_t> overdue;
    // Only STATUS equal to kOpen qualifies. isOverdue gets the date as read, even when it is
    // empty.
    for (walk->first(); !walk->eof(); walk->next())
        if (walk->getText("STATUS") == kOpen && isOverdue(walk->getDate("TRACE_DATE"), today))
            overdue.push_back(walk->recno());
    return overdue;
}

QString movedMessage(const MoveResult& result, db::Date target) {
    QString text;
    // There are three cases. If some moved, the text names the count and the day. If none moved
    // and none were held, the function returns at once, with no held note. If none moved but some
    // were held, a short text is followed by the held note; for example, held 2 gives "No traces
    // were moved. 2 traces are being edited by other users and were left as they were."
    if (result.moved > 0) {
        const QDate day(target.year(), target.month(), target.day());
        // LongFormat gives the full English weekday, such as "Monday".
        const QString weekday = QLocale(QLocale::English).dayName(day.dayOfWeek(), QLocale::LongFormat);
        text = QStringLiteral("%1 %2 moved to %3 %4.")
                   .arg(result.moved)
                   .arg(result.moved == 1 ? QStringLiteral("trace") : QStringLiteral("traces"))
                   .arg(weekday, QString::fromStdString(target.display()));
    } else if (result.held == 0) {
        return QStringLiteral("No traces were moved: none of them was an open trace to move.");
    } else {
        text = QStringLiteral("No traces were moved.");
    }
    if (result.held == 1)
        text += QStringLiteral(" 1 trace is being edited by another user and was left as it was.");
    else if (result.held > 1)
        text +=
            QStringLiteral(" %1 traces are being edited by other users and were left as they were.").arg(result.held);
    return text;
}

}  // namespace vv::traces
