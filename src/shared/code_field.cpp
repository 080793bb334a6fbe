/*
 * Builds a code field from an edit bound through the shared FieldBinder, a lookup button and an
 * optional description label. When the user leaves the edit, the event filter runs runExitCheck.
 * The button, or the picker key, runs lookupClicked, which writes the picked code into the table
 * and reloads the edit. checkFocused lets a form's OK run the same check for the field that has
 * the focus.
 */
#include "shared/code_field.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "db/table.h"
#include "shared/error_box.h"
#include "shared/field_exit.h"
#include "shared/field_binder.h"
#include "shared/focus_highlight.h"
#include "shared/lookup_dialog.h"
#include "shared/picker_key.h"
#include "shared/user_interaction.h"

namespace vv::shared {

CodeField::CodeField(FieldBinder& binder, CodeFieldSetup setup, QLabel* description, QWidget* parent)
    : QWidget(parent), binder_(binder), setup_(std::move(setup)), description_(description) {
    edit_ = new QLineEdit(this);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("..."));
    button_->setToolTip(QString::fromStdString(setup_.lookup.caption));
    // Named by its lookup until a caption names it after the field (setCaption).
    button_->setAccessibleName(QString::fromStdString(setup_.lookup.caption));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    // Focus given to the whole widget goes to the edit, so tab order and setFocus calls land in
    // the text box.
    setFocusProxy(edit_);
    binder_.bindText(edit_, setup_.field, setup_.upperCase, this);
    edit_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &CodeField::lookupClicked);
    openPickerOnKey(edit_, button_, [this] { button_->click(); });
}

CodeCheckResult CodeField::runExitCheck() {
    FocusHighlight::paint(edit_, false);
    db::Table* table = binder_.table();
    // With no table or no lookUp function there is no check, and the default result is returned.
    if (!table || !setup_.lookUp) return {};
    CodeCheckResult result;
    const bool ran = runGuarded(window(), [&] {
        const bool rejectApplies = !setup_.rejectApplies || setup_.rejectApplies();
        result = CodeCheck::run(table->getText(setup_.field), setup_.lookUp, setup_.texts, rejectApplies);
    });
    // If the guarded call did not finish, nothing is changed and the default result is returned.
    if (!ran) return {};
    switch (result.outcome) {
        case CodeCheckResult::Outcome::Found:
            if (description_) description_->setText(result.label);
            binder_.load();  // the check may have copied fields from the code record
            break;
        case CodeCheckResult::Outcome::Rejected: {
            binder_.ask().beep();
            runGuarded(window(), [&] {
                // The field is cleared only while a record is being added or edited, not in
                // Browse. The edit is reloaded from the table either way.
                if (table->state() != db::Table::State::Browse) table->setText(setup_.field, "");
            });
            binder_.load(edit_);
            if (description_) description_->setText(result.label);
            edit_->setFocus(Qt::OtherFocusReason);
            // Shown once the focus change this check interrupted is over.
            QPointer<QWidget> parent(window());
            // The message is copied and queued with a zero timeout. The window is held through a
            // QPointer, which reads null if the window is destroyed before the timer fires.
            QTimer::singleShot(
                0, this, [parent, message = result.error.toStdString()] { showError(parent, CodeRejected(message)); });
            break;
        }
        case CodeCheckResult::Outcome::Empty:
        case CodeCheckResult::Outcome::Ignored: break;
    }
    return result;
}

void CodeField::lookupClicked() {
    LookupRequest request = setup_.lookup;
    // The filter is rebuilt on every click, so it follows the record's current values.
    if (setup_.lookupFilter) request.filter = setup_.lookupFilter();
    const std::string value = RunLookup(binder_.ask(), request, window());
    // An empty value means nothing was picked, and the field is left as it is.
    if (value.empty()) return;
    db::Table* table = binder_.table();
    if (!table) return;
    if (!runGuarded(window(), [&] { table->setText(setup_.field, value); })) return;
    binder_.load(edit_);
    edit_->setFocus(Qt::OtherFocusReason);
}

bool CodeField::checkFocused(QWidget* form) {
    QWidget* focused = form->focusWidget();
    // Only an enabled code field whose edit has the focus is checked; any other focus, or none,
    // lets OK go on.
    for (CodeField* field : form->findChildren<CodeField*>())
        if (field->edit() == focused && field->edit()->isEnabled()) return !field->runExitCheck().rejected();
    return true;
}

bool CodeField::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the box runs the check, its own lookup button included: a
    // code half typed is looked up with F4 instead.
    if (watched == edit_ && event->type() == QEvent::FocusOut &&
        userLeftField(edit_, *static_cast<QFocusEvent*>(event)))
        runExitCheck();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vv::shared
