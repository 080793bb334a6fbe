/*
 * Rules behind picking a contact and a trace's weekday, with no widgets involved, so any record
 * window can use them.
 */
#include "shared/contact_pick.h"

#include <QDate>
#include <QLocale>

#include "data/open_table.h"
#include "shared/field_text.h"
#include "shared/xbase_literal.h"

namespace vv::shared {

std::string contactLookupFilter(const std::string& fileCode) {
    if (fileCode.empty()) return {};
    return "file_code = " + xbaseLiteral(fileCode);
}

void copyContactInto(db::Table& record, const std::string& folder, uint32_t recno,
                     const std::vector<std::string>& fields) {
    auto contacts = data::openTable(folder, "Contacts");
    contacts->go(recno);
    for (const std::string& field : fields)
        if (contacts->hasField(field)) setFitted(record, field, contacts->getText(field));
}

std::optional<QString> weekdayLabel(db::Date date, db::Table::State state) {
    if (date.isEmpty()) return std::nullopt;
    // Edit and Browse states both blank the label, which is an empty QString and not nullopt.
    if (state != db::Table::State::Insert) return QString();
    const QDate day(date.year(), date.month(), date.day());
    // dayOfWeek gives 1 for Monday through 7 for Sunday, the numbering dayName expects.
    return QLocale::system().dayName(day.dayOfWeek(), QLocale::LongFormat);
}

}  // namespace vv::shared
