#include "shared/filter_date.h"

#include <QRegularExpression>

namespace vv::shared {

db::Date readFilterDate(const QString& typed, db::Date today) {
    const QString text = typed.trimmed();
    if (text == QStringLiteral("/")) return today;
    static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/?$"));
    if (const QRegularExpressionMatch m = monthDay.match(text); m.hasMatch())
        return db::Date::tryYmd(today.year(), m.captured(1).toInt(), m.captured(2).toInt()).value_or(db::Date());
    return db::Date::fromDisplay(text.toStdString()).value_or(db::Date());
}

}  // namespace vv::shared
