/*
 * Tests how engine errors and other exceptions become ErrorReports, and how runGuarded and
 * showError present them. The fixture swaps in a presenter that stores each report in reports_,
 * and TearDown puts the previous presenter back. ErrorBoxDefaultTest does not use the fixture, so
 * it is the only test that gets a real QMessageBox. describeError builds a report from an
 * exception and an optional place name. runGuarded runs a handler and reports anything it throws.
 */
#include "shared/error_box.h"

#include <stdexcept>
#include <vector>

#include <QMessageBox>
#include <QTimer>
#include <QApplication>

#include <gtest/gtest.h>

#include "db/error.h"

namespace vv::shared {
namespace {

// Records the reports instead of showing them.
class ErrorBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // setErrorPresenter returns the presenter it replaces; keeping it lets TearDown restore
        // it, so tests run later do not keep recording instead of showing.
        previous_ = setErrorPresenter([this](QWidget*, const ErrorReport& r) { reports_.push_back(r); });
    }
    void TearDown() override { setErrorPresenter(previous_); }

    std::vector<ErrorReport> reports_;
    ErrorPresenter previous_;
};

TEST_F(ErrorBoxTest, EngineErrorsGetASentenceForTheirKindAndCopyableDetails) {
    struct Case {
        db::ErrorKind kind;
        const char* sentence;
    } cases[] = {
        {db::ErrorKind::FileNotFound, "was not found"},
        {db::ErrorKind::LockConflict, "Another user"},
        {db::ErrorKind::WrongPassword, "password"},
        {db::ErrorKind::FieldNotFound, "lacks a field"},
        {db::ErrorKind::IndexDamaged, "Rebuild the indexes with Utilities > Index Files."},
        {db::ErrorKind::ReadOnly, "reading only"},
    };
    for (const Case& c : cases) {
        // Each kind must give its own sentence in the text and keep the table name from the
        // message; the details must list the kind's name, the place and the full message.
        const db::Error error(c.kind, "Table LOCINFO.DBF: something");
        const ErrorReport r = describeError(error, QStringLiteral("Start-up"));
        const QString kind = QString::fromUtf8(db::errorKindName(c.kind));
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(c.sentence))) << r.text.toStdString();
        EXPECT_TRUE(r.text.contains(QStringLiteral("LOCINFO.DBF"))) << r.text.toStdString();
        EXPECT_TRUE(r.details.contains(QStringLiteral("Kind: ") + kind)) << r.details.toStdString();
        EXPECT_TRUE(r.details.contains(QStringLiteral("Where: Start-up"))) << r.details.toStdString();
        EXPECT_TRUE(r.details.contains(QStringLiteral("Message: Table LOCINFO.DBF: something")));
    }
}

TEST_F(ErrorBoxTest, ExpressionErrorsTellWhereInTheExpression) {
    // The position is passed as 4 and shown as 5, counted from one; an empty place name leaves out
    // the Where line entirely.
    const ErrorReport r = describeError(db::ExpressionError("Bad filter 'a = '", 4), {});
    EXPECT_TRUE(r.details.contains(QStringLiteral("Position in expression: 5"))) << r.details.toStdString();
    EXPECT_FALSE(r.details.contains(QStringLiteral("Where:")));
}

TEST_F(ErrorBoxTest, GuardedHandlerEndsAtTheErrorAndTheCallerGoesOn) {
    int steps = 0;
    const bool ok = runGuarded(
        nullptr,
        [&] {
            ++steps;
            throw db::Error(db::ErrorKind::Io, "Table SALECALL.DBF: disk full");
            ++steps;  // never reached
        },
        QStringLiteral("AddEditCalls1"));
    // runGuarded returns false when the handler throws, reports once, and lets the caller go on; a
    // handler that finishes returns true and adds no report.
    EXPECT_FALSE(ok);
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(reports_[0].text.contains(QStringLiteral("disk full")));

    EXPECT_TRUE(runGuarded(nullptr, [&] { ++steps; }));
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(ErrorBoxTest, OtherExceptionsAreShownWithTheirMessage) {
    runGuarded(nullptr, [] { throw std::runtime_error("out of paper"); });
    // A thrown int carries no message, so only the details can say the error was unknown.
    runGuarded(nullptr, [] { throw 42; });
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[0].text, QStringLiteral("out of paper"));
    // A standard exception's what() becomes the whole text, and its details call it a program
    // error.
    EXPECT_TRUE(reports_[0].details.contains(QStringLiteral("program error")));
    EXPECT_TRUE(reports_[1].details.contains(QStringLiteral("unknown")));
}

TEST(ErrorBoxDefaultTest, ShowsAMessageBoxWithTheDetails) {
    QString text, details;
    // showError blocks in the message box's own event loop, so this zero-delay timer fires while
    // the box is up; accepting the box lets showError return once its texts are captured.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        details = box->detailedText();
        box->accept();
    });
    showError(nullptr, db::Error(db::ErrorKind::CorruptFile, "Table ACCOUNT.DBF: bad header"), QStringLiteral("Test"));
    EXPECT_TRUE(text.contains(QStringLiteral("damaged"))) << text.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("Kind: "))) << details.toStdString();
}

}  // namespace
}  // namespace vv::shared
