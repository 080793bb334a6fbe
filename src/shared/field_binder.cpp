/*
 * Keeps a list of bindings, each pairing an editor, the control that enabling switches, a field
 * name and a kind, and copies values both ways between them and one table's current record. Change
 * signals go to storeText, storeDate or storeMemo. These write only while pending() holds and
 * otherwise reload the editor; a value the table refuses is reported through runGuarded.
 * loadBinding sets loading_ while it writes into editors, so the signals that causes are not
 * stored back. Date editors also pass every key through the event filter and DateEntry::typeKey.
 */
#include "shared/field_binder.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

#include "db/table.h"
#include "shared/date_entry.h"
#include "shared/error_box.h"
#include "shared/field_exit.h"
#include "shared/focus_highlight.h"
#include "shared/memo_text.h"
#include "shared/user_interaction.h"

namespace vv::shared {

FieldBinder::FieldBinder(WindowServices services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

// May come after bindings exist: each width is applied again against the new table, then every
// editor shows its field.
void FieldBinder::setTable(db::Table* table) {
    table_ = table;
    for (const Binding& b : bindings_) applyWidth(b);
    load();
}

// A text editor takes no more characters than its field holds.
void FieldBinder::applyWidth(const Binding& b) {
    if (!table_ || (b.kind != Kind::Text && b.kind != Kind::UpperText)) return;
    const int index = table_->fieldIndex(b.field);
    if (index < 0) return;
    const db::FieldDef& def = table_->fields()[static_cast<std::size_t>(index)];
    // Only Character fields cap the length. Other types, other kinds and unknown field names leave
    // it as it was.
    if (def.type == db::FieldType::Character) static_cast<QLineEdit*>(b.editor)->setMaxLength(def.width);
}

void FieldBinder::bind(QWidget* editor, QWidget* control, const std::string& field, Kind kind, bool highlight) {
    // A null control means the editor itself is what enabling switches.
    bindings_.push_back({editor, control ? control : editor, field, kind});
    if (highlight) FocusHighlight::attach(editor);
    editor->installEventFilter(this);
    // Drops the binding when its editor is destroyed, so find, load and setEnabled never reach a
    // dead widget.
    connect(editor, &QObject::destroyed, this, [this, editor] {
        bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(),
                                       [editor](const Binding& b) { return b.editor == editor; }),
                        bindings_.end());
    });
    // back() is the binding just pushed; it gets its width and its field's current text at once.
    applyWidth(bindings_.back());
    loadBinding(bindings_.back());
}

void FieldBinder::bindText(QLineEdit* edit, const std::string& field, bool upperCase, QWidget* control) {
    // textEdited fires only for the user's typing, not for setText, so loading an editor never
    // stores.
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
        if (Binding* b = find(edit)) storeText(*b, text);
    });
    bind(edit, control, field, upperCase ? Kind::UpperText : Kind::Text, true);
    // An editable drop-down changes its text without the user typing it: an
    // item picked from the list, or the rest of an item completed after the
    // first letters. What it shows is what is stored.
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // Marks the line edit as belonging to a drop-down, so commit() checks it again before the
        // record is stored.
        bindings_.back().dropDown = true;
        connect(combo, &QComboBox::currentTextChanged, this, [this, edit](const QString& text) {
            Binding* b = find(edit);
            // Also fires for loads and code-made changes. loading_, the pending check and the
            // comparison with the stored text keep it from writing what the record already holds
            // or writing while browsing.
            if (b && !loading_ && pending() && QString::fromStdString(table_->getText(b->field)) != text)
                storeText(*b, text);
        });
    }
}

void FieldBinder::commit() {
    if (!pending()) return;
    for (Binding& b : bindings_) {
        // Disabled drop-downs are skipped. If the record holds "AB" while the combo shows "ABC",
        // "ABC" is stored.
        if (!b.dropDown || !b.control->isEnabled()) continue;
        const QString shown = static_cast<QLineEdit*>(b.editor)->text();
        if (QString::fromStdString(table_->getText(b.field)) != shown) storeText(b, shown);
    }
}

void FieldBinder::bindDate(QLineEdit* edit, const std::string& field, QWidget* control, bool highlight) {
    edit->setInputMask(QString::fromLatin1(DateEntry::kInputMask));
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        if (Binding* b = find(edit)) storeDate(*b);
    });
    bind(edit, control, field, Kind::Date, highlight);
}

void FieldBinder::bindMemo(QPlainTextEdit* memo, const std::string& field, QWidget* control) {
    // Tab goes on to the next field; Enter still starts a new line.
    memo->setTabChangesFocus(true);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        if (Binding* b = find(memo); b && !loading_) storeMemo(*b);
    });
    bind(memo, control, field, Kind::Memo, false);
}

// Linear search by editor; the first match wins, or null when the widget is not bound.
FieldBinder::Binding* FieldBinder::find(const QWidget* editor) {
    for (Binding& b : bindings_)
        if (b.editor == editor) return &b;
    return nullptr;
}

const FieldBinder::Binding* FieldBinder::find(const QWidget* editor) const {
    // Reuses the non-const search; the result is handed out as const, so nothing is changed
    // through it.
    return const_cast<FieldBinder*>(this)->find(editor);
}

// Pending means any table state but Browse. With no table nothing is pending, so no store can
// touch a null table.
bool FieldBinder::pending() const { return table_ && table_->state() != db::Table::State::Browse; }

void FieldBinder::storeText(Binding& b, const QString& typed) {
    auto* edit = static_cast<QLineEdit*>(b.editor);
    // While browsing, the typing is undone by showing the stored value again.
    if (!pending()) return loadBinding(b);
    QString text = typed;
    // For example, typed "abc" becomes "ABC". setText would move the cursor to the end, so it is
    // put back where the user was.
    if (b.kind == Kind::UpperText && text != text.toUpper()) {
        text = text.toUpper();
        const int cursor = edit->cursorPosition();
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
    // edited is emitted only after the table took the value. On refusal the error is shown and the
    // editor goes back to the stored text.
    if (runGuarded(edit->window(), [&] { table_->setText(b.field, text.toStdString()); }))
        emit edited(b.editor);
    else
        loadBinding(b);
}

void FieldBinder::storeDate(Binding& b) {
    if (!pending()) return loadBinding(b);
    // As shown, blanks and all: a month of one digit typed before a day is not a month yet.
    const DateEntry::Parsed parsed = DateEntry::parse(static_cast<QLineEdit*>(b.editor)->displayText().toStdString());
    // A partial date is neither stored nor reverted; the record keeps its previous value until the
    // typing makes it usable.
    if (!parsed.usable()) return;  // not complete yet
    if (runGuarded(b.editor->window(), [&] { table_->setDate(b.field, parsed.date); })) emit edited(b.editor);
}

void FieldBinder::storeMemo(Binding& b) {
    auto* memo = static_cast<QPlainTextEdit*>(b.editor);
    if (!pending()) return loadBinding(b);
    const QString shown = memo->toPlainText();
    // memoStored gives the stored form of the text, with CR LF line breaks per memo_text.h.
    if (runGuarded(memo->window(), [&] { table_->setText(b.field, memoStored(shown).toStdString()); })) {
        emit edited(b.editor);
        return;
    }
    // What could not be stored (a character the code page lacks) goes at
    // once, as in a one-line field; the cursor stays where the typing was.
    const int cursor = memo->textCursor().position();
    loadBinding(b);
    const int kept = memo->toPlainText().size();
    QTextCursor at = memo->textCursor();
    // The cursor moves back by the length the text lost. For example, shown was 10 characters with
    // the cursor at 8 and the reload keeps 9: the cursor goes to 7, clamped to 0..9.
    at.setPosition(std::clamp(cursor - static_cast<int>(shown.size() - kept), 0, kept));
    memo->setTextCursor(at);
}

void FieldBinder::loadBinding(const Binding& b) {
    // With no open table the editors keep whatever they show.
    if (!table_ || !table_->isOpen()) return;
    QString text;
    try {
        text = QString::fromStdString(table_->getText(b.field));
    } catch (const std::exception&) {
        // A field the table lacks shows nothing; the window's own checks name it.
        text.clear();
    }
    // loading_ is restored rather than cleared, so a load nested inside another leaves it set for
    // the outer one.
    const bool wasLoading = loading_;
    loading_ = true;
    if (b.kind == Kind::Memo) {
        auto* memo = static_cast<QPlainTextEdit*>(b.editor);
        text = memoShown(text);
        // setPlainText runs only on a real difference, so an unchanged memo raises no textChanged
        // and keeps its cursor.
        if (memo->toPlainText() != text) memo->setPlainText(text);
    } else {
        auto* edit = static_cast<QLineEdit*>(b.editor);
        if (b.kind == Kind::Date) {
            const DateEntry::Parsed shown = DateEntry::parse(edit->displayText().toStdString());
            // The date text is replaced only when what is shown is unusable or names another date.
            // The user's own typing of the same date stays as it is.
            if (!shown.usable() || shown.date != DateEntry::parse(text.toStdString()).date) edit->setText(text);
        } else if (edit->text() != text) {
            edit->setText(text);
        }
    }
    loading_ = wasLoading;
}

void FieldBinder::load() {
    for (const Binding& b : bindings_) loadBinding(b);
}

void FieldBinder::load(QWidget* editor) {
    if (const Binding* b = find(editor)) loadBinding(*b);
}

void FieldBinder::setEnabled(bool enabled) {
    // The control is switched, not the editor, so a code field's button is enabled or disabled
    // with its edit.
    for (const Binding& b : bindings_) b.control->setEnabled(enabled);
}

QWidget* FieldBinder::editorOf(std::string_view field) const {
    // The first binding for the field wins; null when none is bound to it.
    for (const Binding& b : bindings_)
        if (b.field == field) return b.editor;
    return nullptr;
}

std::vector<QWidget*> FieldBinder::editors() const {
    std::vector<QWidget*> out;
    for (const Binding& b : bindings_) out.push_back(b.editor);
    return out;
}

QWidget* FieldBinder::invalidDateEditor() const {
    for (const Binding& b : bindings_) {
        // Disabled date fields are not checked, so a locked field never blocks storing.
        if (b.kind != Kind::Date || !b.control->isEnabled()) continue;
        if (!DateEntry::parse(static_cast<QLineEdit*>(b.editor)->displayText().toStdString()).usable()) return b.editor;
    }
    return nullptr;
}

void FieldBinder::refuseDate(QWidget* editor) {
    // The beep and focus happen at once; the message waits for a zero-delay timer.
    ask().beep();
    editor->setFocus(Qt::OtherFocusReason);
    // Shown once the focus change that found it is over; the date stays as typed.
    QPointer<QWidget> form(editor->window());
    QTimer::singleShot(0, this, [this, form] {
        // The QPointer turns null if the window closed before the timer fired, and then nothing is
        // shown.
        if (form) ask().information(form, QString::fromLatin1(kInvalidDate));
    });
}

bool FieldBinder::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(watched);
    // Only date bindings get special handling; every event for other widgets passes on untouched.
    Binding* b = editor ? find(editor) : nullptr;
    if (!b || b->kind != Kind::Date) return false;
    auto* edit = static_cast<QLineEdit*>(editor);
    if (event->type() == QEvent::KeyPress) {
        // The picture's own rules (DateEntry::typeKey); a refused character
        // beeps and changes nothing (over a selected date it would blank it).
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Non-printing keys such as arrows and Backspace, and Control or Alt combinations, go on
        // to the line edit unchanged.
        if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const char16_t typed = text.at(0).unicode();
        const DateEntry::Typing before{edit->displayText().toStdString(), edit->cursorPosition(),
                                       edit->hasSelectedText(), b->century};
        // Characters outside ASCII reach typeKey as '?'.
        const DateEntry::KeyResult result = DateEntry::typeKey(before, typed < 0x80 ? static_cast<char>(typed) : '?');
        // The century state is kept per binding from key to key and cleared on focus in.
        b->century = result.after.century;
        switch (result.action) {
            case DateEntry::KeyAction::PassOn: return false;
            // The event is eaten, so a refused character never reaches the edit, where it could
            // blank a selected date.
            case DateEntry::KeyAction::Refused: ask().beep(); return true;
            case DateEntry::KeyAction::Taken: break;
        }
        // A taken key while browsing shows the stored value again and is eaten, so nothing
        // changes.
        if (!pending()) {
            loadBinding(*b);
            return true;
        }
        // Text and cursor are those typeKey worked out; storeDate then writes them only if they
        // form a usable date.
        edit->setText(QString::fromStdString(result.after.shown));
        edit->setCursorPosition(result.after.cursor);
        storeDate(*b);
        return true;
    } else if (event->type() == QEvent::FocusIn) {
        // Each new visit to the field starts the four-digit-year tracking afresh.
        b->century = 0;
        // After the mouse has placed the cursor, so the whole text stays selected.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    } else if (event->type() == QEvent::FocusOut && userLeftField(edit, *static_cast<QFocusEvent*>(event))) {
        // An impossible or partial date stays in the field, to be corrected.
        if (pending() && !DateEntry::parse(edit->displayText().toStdString()).usable()) refuseDate(edit);
    }
    // Focus events are only observed; returning false lets the line edit handle them as usual.
    return false;
}

}  // namespace vv::shared
