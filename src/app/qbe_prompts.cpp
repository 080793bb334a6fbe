/*
 * Wraps the Qt dialogs used to ask and tell the user during query-by-example work behind one
 * process-wide, replaceable QbePrompts object. Callers reach it through qbePrompts().
 * setQbePrompts swaps in another object and hands back the previous one, so a caller can put the
 * old one back. Each asking method returns false or nullopt when the user cancels.
 */
#include "app/qbe_prompts.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace vv::app {

namespace {

// Created on first use and holds the default object until setQbePrompts replaces it.
std::unique_ptr<QbePrompts>& current() {
    static std::unique_ptr<QbePrompts> instance = std::make_unique<QbePrompts>();
    return instance;
}

QString boxTitle() {
    const QString name = QGuiApplication::applicationDisplayName();
    // Falls back to "Information" when the application has no display name.
    return name.isEmpty() ? QStringLiteral("Information") : name;
}

}  // namespace

bool QbePrompts::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // With No as the default button, Enter or a hasty press answers No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QbePrompts::inform(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, boxTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> QbePrompts::askText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& initial, bool multiLine) {
    bool ok = false;
    const QString text = multiLine ? QInputDialog::getMultiLineText(parent, title, label, initial, &ok)
                                   : QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok) return std::nullopt;
    return text;
}

std::optional<int> QbePrompts::chooseItem(QWidget* parent, const QString& title, const QStringList& items) {
    bool ok = false;
    // The title serves as both window title and label. The list is not editable and starts on its
    // first item, so a confirmed answer is one of `items`.
    const QString chosen = QInputDialog::getItem(parent, title, title, items, 0, false, &ok);
    if (!ok) return std::nullopt;
    const int index = static_cast<int>(items.indexOf(chosen));
    // If `items` holds duplicates, indexOf gives the first match, so the earlier position is
    // returned.
    if (index < 0) return std::nullopt;
    return index;
}

std::optional<QString> QbePrompts::chooseFile(QWidget* parent, const QString& title, const QString& start) {
    const QString file =
        QFileDialog::getOpenFileName(parent, title, start, QStringLiteral("Filter files (*.qbe);;All files (*)"));
    // The dialog returns an empty name on cancel, which becomes nullopt.
    if (file.isEmpty()) return std::nullopt;
    return file;
}

QbePrompts& qbePrompts() { return *current(); }

std::unique_ptr<QbePrompts> setQbePrompts(std::unique_ptr<QbePrompts> next) {
    std::unique_ptr<QbePrompts> previous = std::move(current());
    // A null `next` installs a fresh default, so the current object is never null.
    current() = next ? std::move(next) : std::make_unique<QbePrompts>();
    return previous;
}

}  // namespace vv::app
