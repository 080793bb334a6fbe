// Every window stays readable when the desktop is scaled (QT_SCALE_FACTOR
// 1.5 or 2, set for this test by ctest): no label, check box, radio button
// or push button shows less than its whole text, and no empty entry less
// than its picture, on any page of a window.
// At the normal scale the same holds. With VV_SCREENSHOT_DIR set, a picture
// of each window is saved there to be looked at.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "app/every_window.h"

namespace vv::test {
namespace {

// What a label shows: a buddy's label draws its '&' as an underline.
QString shownText(const QLabel* label) {
    QString text = label->text();
    if (label->buddy()) text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

void expectNothingCut(QWidget* window, const std::string& where) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap()) continue;
        if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) continue;
        if (!label->pixmap().isNull()) continue;
        const int needed = label->fontMetrics().horizontalAdvance(shownText(label));
        EXPECT_GE(label->contentsRect().width(), needed)
            << where << ": label cut: \"" << label->text().toStdString() << "\"";
    }
    // An empty entry shows its picture ("MM/DD/yy") whole.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(window) || edit->placeholderText().isEmpty()) continue;
        const int needed = edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 12;
        EXPECT_GE(edit->width(), needed) << where << ": entry too narrow for \""
                                         << edit->placeholderText().toStdString() << "\"";
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty()) continue;
        if (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button) &&
            !qobject_cast<QPushButton*>(button))
            continue;
        EXPECT_GE(button->width(), button->minimumSizeHint().width())
            << where << ": " << button->metaObject()->className() << " cut: \"" << button->text().toStdString() << "\"";
    }
}

void picture(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("VV_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QWidget* frame = window->isWindow() || !window->parentWidget() ? window : window->parentWidget();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    frame->grab().save(folder + QLatin1Char('/') + name + QStringLiteral("@") + scale + QStringLiteral(".png"));
}

class WindowScaling : public EveryWindowTest {};

TEST_F(WindowScaling, NoTextIsCutInAnyWindow) {
    for (const ProgramWindow& w : everyWindow()) {
        SCOPED_TRACE(w.name);
        QWidget* window = open(w);
        if (!window) continue;
        expectNothingCut(window, w.name);
        picture(window, QString::fromLatin1(w.name));
        // The other pages of the window too.
        for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
            for (int page = 1; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                QCoreApplication::processEvents();
                const std::string where = std::string(w.name) + " page " + std::to_string(page);
                expectNothingCut(window, where);
                picture(window, QString::fromLatin1(w.name) + QStringLiteral("-page") + QString::number(page));
            }
        }
        closeAll();
    }
}

}  // namespace
}  // namespace vv::test
