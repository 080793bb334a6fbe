// Line breaks in memo fields. Every memo the full edition writes ends its
// lines with CR LF, and exports carry memos as stored, so a memo is stored
// that way; one written elsewhere with bare LF (or bare CR) reads the same.
#pragma once

#include <QString>

namespace vv::shared {

// The memo as an editor shows it: one '\n' at each line break.
QString memoShown(const QString& stored);

// The memo as it is stored: "\r\n" at each line break, whatever ended it.
QString memoStored(const QString& shown);

}  // namespace vv::shared
