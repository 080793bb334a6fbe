// Opening a file (a filled letter) in the desktop's default application.
//
//   openDocument(fillLetter(path, markers, letterWorkFolder()));
#pragma once

#include <functional>

#include <QString>
#include <QUrl>

#include "shared/letter_filler.h"

namespace vv::shared {

// Opens a file with the desktop's default application. Throws LetterError
// when no application takes it.
void openDocument(const QString& path);

// The seam openDocument goes through: the default asks QDesktopServices.
// Tests put in one that records the URL. Returns the previous opener.
using DocumentOpener = std::function<bool(const QUrl&)>;
DocumentOpener setDocumentOpener(DocumentOpener opener);

}  // namespace vv::shared
