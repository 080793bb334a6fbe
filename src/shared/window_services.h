// What a window needs from outside itself, handed to its constructor: the
// clock, the boxes and pickers it asks the user with, the report preview,
// the desktop's "open" of a document, and the quick call form that a
// completed trace hands over to. The program passes standard(); a test
// passes its own pieces, so nothing is swapped behind a window's back.
#pragma once

#include <functional>
#include <optional>

#include <QUrl>

#include "db/date.h"
#include "shared/call_prefill.h"

class QWidget;

namespace vv::db {
class FileSystem;
}

namespace vv::shared {

class Report;
class UserInteraction;

struct WindowServices {
    using Clock = std::function<db::Date()>;
    // `ask` names the file when the user saves the report as PDF.
    using ReportShower = std::function<void(const Report&, QWidget* parent, UserInteraction& ask)>;
    // True when a program took the document.
    using DocumentOpener = std::function<bool(const QUrl&)>;
    // Runs once the quick call form has gone, with what the stored call
    // says (its account and contact as the salesperson left them); none
    // when the form was cancelled or closed without storing.
    using CallClosed = std::function<void(const std::optional<AddCallPrefill>& stored)>;
    // Opens the quick call form for a new call with `values`. Returns false
    // (and never calls `closed`) when no form could be opened.
    using CallOpener = std::function<bool(const AddCallPrefill& values, QWidget* from, CallClosed closed)>;

    Clock today;
    UserInteraction* interaction = nullptr;  // not owned; outlives the window
    ReportShower showReport;
    DocumentOpener openDocument;
    CallOpener openCall;
    // How the record windows reach the data folder's tables; null: the
    // local disk. Not owned.
    db::FileSystem* dataFiles = nullptr;

    // The desktop's: today's date, the program's message boxes, the report
    // preview, the default application of a file; no call form (the program
    // plugs in the sales calls' one).
    static WindowServices standard();

    UserInteraction& ask() const { return *interaction; }
};

// Opens the file at `path` through `opener`. Throws LetterError when no
// program takes it.
void openDocument(const WindowServices& services, const QString& path);

}  // namespace vv::shared
