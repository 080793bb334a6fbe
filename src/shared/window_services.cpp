/*
 * Builds the desktop wiring of WindowServices, and opens a document through whichever opener a
 * caller's services hold.
 */
#include "shared/window_services.h"

#include <QDesktopServices>
#include <QDir>

#include "shared/letter_filler.h"
#include "shared/report_preview.h"
#include "shared/user_interaction.h"

namespace vv::shared {

WindowServices WindowServices::standard() {
    // The desktop's boxes keep no state: one for the whole program.
    static UserInteraction desktop;
    WindowServices services;
    services.today = [] { return db::Date::today(); };
    services.interaction = &desktop;
    services.showReport = [](const Report& report, QWidget* parent, UserInteraction& ask) {
        previewReport(report, parent, &ask);
    };
    services.openDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Always refuses, so callers get false and their closed callback never runs until a real call
    // form is plugged in.
    services.openCall = [](const AddCallPrefill&, QWidget*, CallClosed) { return false; };
    return services;
}

void openDocument(const WindowServices& services, const QString& path) {
    // The error shows the path with the platform's separators.
    if (!services.openDocument(QUrl::fromLocalFile(path)))
        throw LetterError(QStringLiteral("No program could be started to open %1.")
                              .arg(QDir::toNativeSeparators(path))
                              .toStdString());
}

}  // namespace vv::shared
