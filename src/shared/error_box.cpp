/*
 * Turns exceptions into an ErrorReport (title, short text, details) and hands it to a replaceable
 * presenter, which by default shows a critical message box. Table-engine errors get a plain
 * sentence for their kind ahead of the engine's message, while other exceptions show their message
 * alone. The details add the place, program, engine version and data folder. runGuarded and
 * showCurrentError catch anything thrown, so any handler can be wrapped.
 */
#include "shared/error_box.h"

#include <QMessageBox>
#include <QWidget>

#include "db/error.h"
#include "db/table.h"
#include "shared/product.h"
#include "shared/settings.h"
#include "shared/user_interaction.h"

namespace vv::shared {

namespace {

// One readable sentence per engine error kind; describeError puts it before the engine's own
// message.
QString sentenceFor(db::ErrorKind kind) {
    using K = db::ErrorKind;
    switch (kind) {
        case K::LockConflict: return QStringLiteral("Another user is working on this record or table.");
        case K::FileNotFound: return QStringLiteral("A file the program needs was not found.");
        case K::ExclusiveConflict: return QStringLiteral("The table is in use; it cannot be opened this way now.");
        case K::CorruptFile: return QStringLiteral("A data file is damaged.");
        case K::IndexDamaged:
            return QStringLiteral("An index is missing or damaged. Rebuild the indexes with Utilities > Index Files.");
        case K::BadExpression: return QStringLiteral("An expression could not be understood.");
        case K::WrongPassword: return QStringLiteral("The table password was not accepted.");
        case K::FieldNotFound: return QStringLiteral("A table lacks a field the program needs.");
        case K::Encoding: return QStringLiteral("The text holds characters the table cannot store.");
        case K::InvalidState: return QStringLiteral("This cannot be done at this moment.");
        case K::InvalidArgument: return QStringLiteral("A value was not accepted.");
        case K::Io: return QStringLiteral("A file could not be read or written.");
        case K::ReadOnly: return QStringLiteral("This table is open for reading only.");
    }
    // Reached only for a kind value outside the listed enumerators, since the switch has no
    // default.
    return QStringLiteral("The table engine reported an error.");
}

// The "Where" line appears only when a place is given; for example, where "Save" starts the
// details with "Where: Save".
QString commonDetails(const QString& where) {
    const Settings& s = settings();
    QString d;
    if (!where.isEmpty()) d += QStringLiteral("Where: %1\n").arg(where);
    d += QStringLiteral("Program: %1 %2 (%3)\n")
             .arg(QString::fromUtf8(kProgramName), QString::fromUtf8(kProgramVersion),
                  QString::fromStdString(s.ProductTitle));
    d += QStringLiteral("Engine: %1\n").arg(QString::fromStdString(db::Table::engineVersion()));
    d += QStringLiteral("Data folder: %1\n").arg(QString::fromStdString(s.DataFolder));
    return d;
}

ErrorPresenter& presenter() {
    // The default presenter is a modal box with the details in its expandable section. Its text is
    // selectable so the user can copy it.
    static ErrorPresenter current = [](QWidget* parent, const ErrorReport& report) {
        QMessageBox box(QMessageBox::Critical, report.title, report.text, QMessageBox::Ok, parent);
        keepTitleWhole(box);
        box.setDetailedText(report.details);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.exec();
    };
    return current;
}

}  // namespace

ErrorReport describeError(const std::exception& error, const QString& where) {
    ErrorReport r;
    r.title = QStringLiteral("Error");
    const QString message = QString::fromUtf8(error.what());
    // dynamic_cast chooses the engine path. An ExpressionError, being a db::Error here, also
    // reports where in the expression it failed.
    if (const auto* dbError = dynamic_cast<const db::Error*>(&error)) {
        r.text = sentenceFor(dbError->kind()) + QStringLiteral("\n\n") + message;
        r.details = QStringLiteral("Kind: %1\n").arg(QString::fromUtf8(db::errorKindName(dbError->kind())));
        if (const auto* expr = dynamic_cast<const db::ExpressionError*>(&error))
            r.details += QStringLiteral("Position in expression: %1\n").arg(expr->position() + 1);
    } else {
        r.text = message;
        r.details = QStringLiteral("Kind: program error\n");
    }
    r.details += QStringLiteral("Message: %1\n").arg(message) + commonDetails(where);
    return r;
}

ErrorReport describeUnknownError(const QString& where) {
    ErrorReport r;
    r.title = QStringLiteral("Error");
    r.text = QStringLiteral("An unexpected error occurred.");
    r.details = QStringLiteral("Kind: unknown exception\n") + commonDetails(where);
    return r;
}

void showError(QWidget* parent, const std::exception& error, const QString& where) {
    const ErrorReport report = describeError(error, where);
    // With a null presenter the report is built but nothing is shown.
    if (presenter()) presenter()(parent, report);
}

void showCurrentError(QWidget* parent, const QString& where) {
    ErrorReport report;
    try {
        // The bare throw rethrows the exception being handled, so this must be called from inside
        // a catch block; with no active exception, std::terminate runs.
        throw;
    } catch (const std::exception& e) {
        report = describeError(e, where);
    } catch (...) {
        report = describeUnknownError(where);
    }
    if (presenter()) presenter()(parent, report);
}

bool runGuarded(QWidget* parent, const std::function<void()>& handler, const QString& where) {
    try {
        handler();
        return true;
    } catch (...) {
        // Every exception type is caught, not only std::exception. It is shown, and false tells
        // the caller the handler did not finish.
        showCurrentError(parent, where);
        return false;
    }
}

ErrorPresenter setErrorPresenter(ErrorPresenter next) {
    // The current presenter is moved out before the new one goes in, so the caller can restore it,
    // as tests do.
    ErrorPresenter previous = std::move(presenter());
    presenter() = std::move(next);
    return previous;
}

}  // namespace vv::shared
