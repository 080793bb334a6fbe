// Edit controls bound to fields of a table's current record, as data-aware
// controls: each shows its field, and what the user types goes into the
// record while the record is pending (insert or edit state). While the
// table is browsing typing is refused, so nothing is written behind the
// engine's back. Single-line editors are highlighted while they have the
// focus (a window may leave its date fields plain); memos never are. Text
// the table cannot hold (a character its code page lacks) is said and taken
// back at once, in memos as in one-line fields; memos are stored with CR LF
// line breaks (memo_text.h).
//
// Date editors use the picture "MM/DD/yy": a complete, possible date goes
// into the record as it is typed; a typed "/" ends the part of the date it
// is in (DateEntry::typeKey); any other character but a digit is refused
// with a beep; leaving the field with a partial or impossible date beeps,
// keeps the text and says so, and OK stores nothing until it is corrected.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "shared/window_services.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace vv::db {
class Table;
}

namespace vv::shared {

class FieldBinder : public QObject {
    Q_OBJECT
public:
    // `services`: the window's; its editors ask the user and read the clock through them.
    explicit FieldBinder(WindowServices services, QObject* parent = nullptr);

    const WindowServices& services() const { return services_; }
    UserInteraction& ask() const { return services_.ask(); }

    void setTable(db::Table* table);
    db::Table* table() const { return table_; }

    // `control` is what enabling switches: the editor itself (null) or the
    // composite it sits in (a code field with its button).
    void bindText(QLineEdit* edit, const std::string& field, bool upperCase = false, QWidget* control = nullptr);
    void bindDate(QLineEdit* edit, const std::string& field, QWidget* control = nullptr, bool highlight = true);
    void bindMemo(QPlainTextEdit* memo, const std::string& field, QWidget* control = nullptr);

    // Stores what each editable drop-down shows, where the record holds
    // something else; run before a record is checked and stored.
    void commit();

    // A date editor whose text is a partial or impossible date; null when
    // every date can be stored. refuseDate: beep, focus, and the message.
    QWidget* invalidDateEditor() const;
    void refuseDate(QWidget* editor);
    static constexpr const char* kInvalidDate = "Invalid Date: Please Type The Date As MM/DD/yy";

    // Every editor (or one) shows its field of the current record.
    void load();
    void load(QWidget* editor);
    // Enables or disables every bound control.
    void setEnabled(bool enabled);

    QWidget* editorOf(std::string_view field) const;
    std::vector<QWidget*> editors() const;

signals:
    // The user's typing went into the record.
    void edited(QWidget* editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Text, UpperText, Date, Memo };
    struct Binding {
        QWidget* editor = nullptr;
        QWidget* control = nullptr;
        std::string field;
        Kind kind = Kind::Text;
        bool dropDown = false;  // the line edit of an editable drop-down
        int century = 0;        // a date's four-digit year being typed (DateEntry::Typing)
    };

    void bind(QWidget* editor, QWidget* control, const std::string& field, Kind kind, bool highlight);
    void applyWidth(const Binding& b);
    Binding* find(const QWidget* editor);
    const Binding* find(const QWidget* editor) const;
    bool pending() const;
    void storeText(Binding& b, const QString& text);
    void storeDate(Binding& b);
    void storeMemo(Binding& b);
    void loadBinding(const Binding& b);

    WindowServices services_;
    db::Table* table_ = nullptr;
    std::vector<Binding> bindings_;
    bool loading_ = false;
};

}  // namespace vv::shared
