#include "shared/field_captions.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QAbstractButton>
#include <QToolButton>

#include "shared/code_field.h"
#include "shared/date_field.h"

namespace vv::shared {

namespace {

bool isEntry(const QWidget* w) {
    if (auto* box = qobject_cast<const QCheckBox*>(w)) return box->text().isEmpty();  // captioned by a label
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

bool isField(const QWidget* w) {
    return isEntry(w) || qobject_cast<const CodeField*>(w) || qobject_cast<const DateField*>(w) ||
           (w->focusProxy() && isEntry(w->focusProxy()));
}

bool hasWords(const QString& text) { return text.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))); }

// The widgets an item shows, in layout order: a plain box of widgets (a row
// of fields) is looked into; a field is one widget.
void collectLayout(QLayout* layout, QList<QWidget*>& out);
void collect(QLayoutItem* item, QList<QWidget*>& out) {
    if (!item) return;
    if (QWidget* w = item->widget()) {
        if (!isField(w) && !qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && w->layout() &&
            w->metaObject() == &QWidget::staticMetaObject) {
            collectLayout(w->layout(), out);
            return;
        }
        out << w;
    } else if (QLayout* inner = item->layout()) {
        collectLayout(inner, out);
    }
}
void collectLayout(QLayout* layout, QList<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) collect(layout->itemAt(i), out);
}

QLabel* captionOf(QLayoutItem* item) {
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (!label || label->buddy() || !label->text().trimmed().endsWith(QLatin1Char(':'))) return nullptr;
    return label;
}

// A button without words beside a field: the lookup's "...", a calendar, a folder.
void nameButton(QAbstractButton* button, const QString& caption) {
    if (hasWords(button->text()) && !button->text().contains(QLatin1String("..."))) return;
    if (button->toolTip().contains(QLatin1String("Calendar"), Qt::CaseInsensitive))
        button->setAccessibleName(QStringLiteral("Calendar for ") + caption);
    else if (qobject_cast<QToolButton*>(button))
        button->setAccessibleName(QStringLiteral("Look up ") + caption);
    else
        button->setAccessibleName(QStringLiteral("Browse for ") + caption);
}

// `label` captions the first field of the row `widgets`; the fields after
// it are named by the caption too, with the words of a label between them
// ("Call Dates Through"), and the buttons without words after the field
// they belong to. A label with a colon in the row begins a caption of its own.
void captionRow(QLabel* label, const QList<QWidget*>& widgets) {
    QString caption = captionText(label->text());
    bool first = true;
    for (QWidget* w : widgets) {
        if (auto* inner = qobject_cast<QLabel*>(w)) {
            if (inner->text().trimmed().endsWith(QLatin1Char(':'))) return;
            if (hasWords(inner->text()))
                caption = captionText(label->text()) + QLatin1Char(' ') + inner->text().trimmed();
        } else if (isField(w)) {
            if (first)
                setCaption(label, w);
            else
                setCaption(nullptr, w, caption);
            first = false;
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !first) {
            nameButton(button, caption);
        }
    }
}

void pairIn(QLayout* layout) {
    auto row = [](QLayoutItem* labelItem, QList<QLayoutItem*> rest) {
        QLabel* label = captionOf(labelItem);
        if (!label) return;
        QList<QWidget*> widgets;
        for (QLayoutItem* item : rest) collect(item, widgets);
        if (!widgets.isEmpty() && isField(widgets.front())) captionRow(label, widgets);
    };
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c + 1 < grid->columnCount(); ++c) {
                QList<QLayoutItem*> rest;
                // The cells up to the next caption of the row.
                for (int k = c + 1; k < grid->columnCount() && !captionOf(grid->itemAtPosition(r, k)); ++k)
                    if (QLayoutItem* item = grid->itemAtPosition(r, k); item && !rest.contains(item)) rest << item;
                row(grid->itemAtPosition(r, c), rest);
            }
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        for (int r = 0; r < form->rowCount(); ++r)
            row(form->itemAt(r, QFormLayout::LabelRole), {form->itemAt(r, QFormLayout::FieldRole)});
    } else if (qobject_cast<QBoxLayout*>(layout)) {
        for (int i = 0; i + 1 < layout->count(); ++i) {
            QList<QLayoutItem*> rest;
            for (int k = i + 1; k < layout->count() && !captionOf(layout->itemAt(k)); ++k) rest << layout->itemAt(k);
            row(layout->itemAt(i), rest);
        }
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout()) pairIn(inner);
}

}  // namespace

QString captionText(const QString& labelText) {
    QString text = labelText;
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text.trimmed();
}

void setCaption(QLabel* label, QWidget* field, const QString& text) {
    if (label) label->setBuddy(field);
    const QString caption = label && text.isEmpty() ? captionText(label->text()) : text;
    if (caption.isEmpty()) return;
    // A screen reader finds a buddy only among the label's siblings, and on
    // some desktops names a combo box by its value: the field is named outright.
    if (auto* code = qobject_cast<CodeField*>(field)) {
        if (code->edit()->accessibleName().isEmpty()) code->edit()->setAccessibleName(caption);
        code->button()->setAccessibleName(QStringLiteral("Look up ") + code->edit()->accessibleName());
    } else if (auto* date = qobject_cast<DateField*>(field)) {
        if (date->edit()->accessibleName().isEmpty()) date->edit()->setAccessibleName(caption);
        date->calendarButton()->setAccessibleName(QStringLiteral("Calendar for ") + date->edit()->accessibleName());
    } else {
        QWidget* entry = field->focusProxy() ? field->focusProxy() : field;
        if (entry->accessibleName().isEmpty()) entry->setAccessibleName(caption);
    }
}

void captionFields(QWidget* root) {
    if (root->layout()) pairIn(root->layout());
    for (QWidget* child : root->findChildren<QWidget*>())
        if (child->layout()) pairIn(child->layout());
}

}  // namespace vv::shared
