// The tracking details' controls that the shared field binder does not
// make: numeric edits with a picture ("####", "###.##"; what does not fit
// is refused with a beep and the field's limits, see NumberPicture), the rate tier spin
// field (0 to 4) and the Extended Stay check box ("Y" or "N"). Like the
// binder's editors each shows its field of the current record and writes
// what the user changes only while the record is pending (insert or edit);
// while browsing a change is taken back.
#pragma once

#include <string>

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include "tracking/number_picture.h"

namespace vv::db {
class Table;
}

namespace vv::shared {
class UserInteraction;
}

namespace vv::tracking {

class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    // `ask` beeps and says why a keystroke was refused.
    NumberEdit(std::string field, NumberPicture picture, bool highlight, shared::UserInteraction& ask,
               QWidget* parent = nullptr);

    void setTable(db::Table* table) { table_ = table; }
    void load();
    const std::string& field() const { return field_; }

protected:
    // A click selects the whole number, so typing replaces it.
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void typed(const QString& text);
    void store(const QString& text);

    std::string field_;
    NumberPicture picture_;
    shared::UserInteraction& ask_;
    QString accepted_;  // the text before the last keystroke, put back when it is refused
    db::Table* table_ = nullptr;
};

class TierSpin : public QSpinBox {
    Q_OBJECT
public:
    TierSpin(std::string field, QWidget* parent = nullptr);

    void setTable(db::Table* table) { table_ = table; }
    void load();

private:
    void store(int value);

    std::string field_;
    db::Table* table_ = nullptr;
    bool loading_ = false;
};

class FlagCheck : public QCheckBox {
    Q_OBJECT
public:
    FlagCheck(const QString& text, std::string field, QWidget* parent = nullptr);

    void setTable(db::Table* table) { table_ = table; }
    void load();

private:
    void store(bool ticked);

    std::string field_;
    db::Table* table_ = nullptr;
    bool loading_ = false;
};

}  // namespace vv::tracking
