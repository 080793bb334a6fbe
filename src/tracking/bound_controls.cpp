/*
 * Three Qt controls each show one field of the db::Table given by setTable. load copies the
 * current record's field into the widget, and the widget's change signal writes the new value back
 * through store. A write happens only while the table is open and not browsing; otherwise store
 * calls load to take the change back. A write that runGuarded reports as failed also reloads.
 * TierSpin and FlagCheck set loading_ around their own setValue and setChecked, so the signal
 * raised by load does not write back.
 */
#include "tracking/bound_controls.h"

#include <algorithm>

#include <QMouseEvent>
#include <QTimer>

#include "db/table.h"
#include "shared/error_box.h"
#include "shared/focus_highlight.h"
#include "shared/user_interaction.h"

namespace vv::tracking {

namespace {

// A record is pending when the table is open and not in Browse state, meaning an insert or edit is
// under way.
bool pending(const db::Table* table) { return table && table->isOpen() && table->state() != db::Table::State::Browse; }

std::string fieldText(const db::Table* table, const std::string& field) {
    if (!table || !table->isOpen()) return {};
    // Any exception from getText yields empty text rather than reaching the widget.
    try {
        return table->getText(field);
    } catch (const std::exception&) {
        return {};  // a table without the field shows nothing
    }
}

}  // namespace

// ---------------------------------------------------------------- NumberEdit

NumberEdit::NumberEdit(std::string field, NumberPicture picture, bool highlight, shared::UserInteraction& ask,
                       QWidget* parent)
    : QLineEdit(parent), field_(std::move(field)), picture_(std::move(picture)), ask_(ask) {
    setAlignment(Qt::AlignRight);
    // The width allows the picture's places plus three more zero widths and 12 pixels.
    setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * (picture_.digits + picture_.decimals + 3) + 12);
    if (highlight) shared::FocusHighlight::attach(this);
    connect(this, &QLineEdit::textEdited, this, &NumberEdit::typed);
}

void NumberEdit::load() {
    const QString text = QString::fromStdString(fieldText(table_, field_)).trimmed();
    // setText does not emit textEdited, so loading never writes back to the table.
    if (this->text() != text) setText(text);
    // The loaded text becomes the fallback that a refused keystroke restores.
    accepted_ = text;
}

// Checked as typed: a keystroke or paste that does not fit is taken back
// and said, so the field never shows what would not be stored.
void NumberEdit::typed(const QString& text) {
    const NumberPicture::Check check = picture_.check(text.toStdString());
    if (check.reading == NumberPicture::Reading::Refused) {
        // The cursor moves back by the characters added. For example, with "12" accepted, typing
        // "a" after the 1 leaves the cursor at 2, which puts it back at 1.
        const int cursor = cursorPosition() - static_cast<int>(text.size() - accepted_.size());
        setText(accepted_);
        setCursorPosition(std::clamp(cursor, 0, static_cast<int>(accepted_.size())));
        ask_.beep();
        ask_.information(window(), QString::fromStdString(check.problem));
        return;
    }
    accepted_ = text;
    // A lone "-" or "." stores 0 while the edit keeps showing what was typed.
    store(check.reading == NumberPicture::Reading::Partial ? QStringLiteral("0") : text);
}

void NumberEdit::store(const QString& text) {
    // While browsing, the edit is reloaded instead of written.
    if (!pending(table_)) return load();
    if (!shared::runGuarded(window(), [&] { table_->setText(field_, text.toStdString()); })) load();
}

void NumberEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    selectAll();
}

void NumberEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The selection is deferred to the event loop's next turn, after focusInEvent returns.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

// ---------------------------------------------------------------- TierSpin

TierSpin::TierSpin(std::string field, QWidget* parent) : QSpinBox(parent), field_(std::move(field)) {
    setRange(0, 4);
    connect(this, &QSpinBox::valueChanged, this, &TierSpin::store);
}

void TierSpin::load() {
    const std::string text = fieldText(table_, field_);
    // Only the first character is read. Anything but 0 to 4, or empty text, shows 0.
    const int value = !text.empty() && text[0] >= '0' && text[0] <= '4' ? text[0] - '0' : 0;
    loading_ = true;
    setValue(value);
    loading_ = false;
}

void TierSpin::store(int value) {
    if (loading_) return;
    if (!pending(table_)) return load();
    if (!shared::runGuarded(window(), [&] { table_->setText(field_, std::to_string(value)); })) load();
}

// ---------------------------------------------------------------- FlagCheck

FlagCheck::FlagCheck(const QString& text, std::string field, QWidget* parent)
    : QCheckBox(text, parent), field_(std::move(field)) {
    connect(this, &QCheckBox::toggled, this, &FlagCheck::store);
}

void FlagCheck::load() {
    loading_ = true;
    // Only the exact text "Y" ticks the box. Anything else, including empty text, leaves it
    // unticked.
    setChecked(fieldText(table_, field_) == "Y");
    loading_ = false;
}

void FlagCheck::store(bool ticked) {
    if (loading_) return;
    if (!pending(table_)) return load();
    if (!shared::runGuarded(window(), [&] { table_->setText(field_, ticked ? "Y" : "N"); })) load();
}

}  // namespace vv::tracking
