#include "shared/mdi_child.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <algorithm>

namespace vv::shared {

QMdiSubWindow* showMdiChild(QMdiArea& area, QWidget* content, bool centred) {
    QMdiSubWindow* sub = area.addSubWindow(content);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Never larger than the area it lives in (a 1024x768 screen): the
    // window's stretching parts give way, the rest scrolls.
    const QSize room = area.viewport()->size();
    if (!room.isEmpty() && (sub->width() > room.width() || sub->height() > room.height()))
        sub->resize(sub->size().boundedTo(room));
    if (centred) {
        sub->adjustSize();
        if (!room.isEmpty()) sub->resize(sub->size().boundedTo(room));
        const QSize size = sub->size();
        const QRect view = area.viewport()->rect();
        sub->move(std::max(0, (view.width() - size.width()) / 2), std::max(0, (view.height() - size.height()) / 2));
    }
    sub->show();
    return sub;
}

QMdiSubWindow* showMdiChildAtItsSize(QMdiArea& area, QWidget* content) {
    const QSize wanted = content->size();
    QMdiSubWindow* sub = showMdiChild(area, content);
    const QSize frame = sub->size() - content->size();
    const QSize room = area.viewport()->size();
    sub->resize(std::min(room.width(), wanted.width() + frame.width()),
                std::min(room.height(), wanted.height() + frame.height()));
    // Where the area placed it, moved back as far as it needs to show whole.
    sub->move(std::max(0, std::min(sub->x(), room.width() - sub->width())),
              std::max(0, std::min(sub->y(), room.height() - sub->height())));
    return sub;
}

void closeWindowOf(QWidget* content) {
    for (QWidget* w = content; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            sub->close();
            return;
        }
        if (w->isWindow()) break;
    }
    content->close();
}

}  // namespace vv::shared
