// The controls of a window as a keyboard or screen-reader user meets them:
// which ones a user reaches, and the name each is spoken by.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace vv::test {

// What assistive technology is given to name `w`, or "" when nothing.
inline QString spokenName(QWidget* w, QWidget* window) {
    QString name = w->accessibleName();
    if (name.isEmpty())
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == w || (label->buddy() && label->buddy()->focusProxy() == w)) name = label->text();
    if (name.isEmpty())
        if (auto* button = qobject_cast<QAbstractButton*>(w)) name = button->text();
    if (name.isEmpty())
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w))
            if (!qobject_cast<QComboBox*>(w))  // a combo box's name there is its current value
                name = face->text(QAccessible::Name);
    name.remove(QLatin1Char('&'));
    // Something to say: a word, not "..." or a lone colon.
    return name.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))) ? name : QString();
}

// The controls a user reaches: the entries, the buttons and the grids.
// Those inside another control (a spin box's edit, a tab bar's arrows) are
// the outer control's.
inline bool reached(QWidget* w, QWidget* window) {
    QWidget* parent = w->parentWidget();
    if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent) || qobject_cast<QTabBar*>(parent))
        return false;
    if (w->window() != window->window()) return false;  // a combo box's list, say
    for (QWidget* p = parent; p && p != window; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p)) return false;  // a grid's corner button
    if (w->isHidden()) return false;
    if (qobject_cast<QAbstractButton*>(w)) return true;
    if (w->focusPolicy() == Qt::NoFocus) return false;
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w);
}

inline QString describe(QWidget* w) {
    QString text = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ');
    text += w->objectName().isEmpty() ? QStringLiteral("(no objectName)") : w->objectName();
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            text += QStringLiteral(" in ") + p->objectName();
            break;
        }
    // Without an objectName, the label nearest to its left says where it is.
    if (w->objectName().isEmpty() && w->parentWidget()) {
        const QLabel* nearest = nullptr;
        for (QLabel* label : w->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const QRect r = label->geometry();
            if (r.right() > w->x() || r.bottom() < w->y() || r.top() > w->geometry().bottom()) continue;
            if (!nearest || r.right() > nearest->geometry().right()) nearest = label;
        }
        if (nearest) text += QStringLiteral(" after \"") + nearest->text() + QLatin1Char('"');
    }
    return text;
}

}  // namespace vv::test
