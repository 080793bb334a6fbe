/*
 * Opens a local file through a swappable opener held in one function-local static. A refused open
 * becomes a LetterError, and setDocumentOpener swaps the opener and returns the old one.
 */
#include "shared/document_opener.h"

#include <QDesktopServices>
#include <QDir>

namespace vv::shared {

namespace {

DocumentOpener& opener() {
    static DocumentOpener current = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return current;
}

}  // namespace

void openDocument(const QString& path) {
    if (!opener()(QUrl::fromLocalFile(path)))
        throw LetterError(
            QStringLiteral("No program could be started to open %1.").arg(QDir::toNativeSeparators(path)).toStdString());
}

DocumentOpener setDocumentOpener(DocumentOpener next) {
    // The current opener is moved out before the new one goes in, so a caller can put it back
    // later.
    DocumentOpener previous = std::move(opener());
    opener() = std::move(next);
    return previous;
}

}  // namespace vv::shared
