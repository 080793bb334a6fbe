/*
 * Converts memo line breaks between the editor's '\n' and the stored CR LF.
 */
#include "shared/memo_text.h"

namespace vv::shared {

QString memoShown(const QString& stored) {
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString memoStored(const QString& shown) {
    // Normalising first keeps an existing CR LF from becoming CR CR LF.
    QString text = memoShown(shown);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

}  // namespace vv::shared
