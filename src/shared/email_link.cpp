/*
 * A label showing an information icon. A left click or double click reads the address callback at
 * that moment and hands a mailto URL to the user-interaction object.
 */
#include "shared/email_link.h"

#include <QMouseEvent>
#include <QStyle>
#include <QUrl>

#include "shared/user_interaction.h"

namespace vv::shared {

EmailLink::EmailLink(std::function<QString()> address, UserInteraction& ask, QWidget* parent)
    : QLabel(parent), address_(std::move(address)), ask_(ask) {
    setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
    setToolTip(QStringLiteral("Click To Send Email"));
    setCursor(Qt::PointingHandCursor);
}

// TolerantMode takes the field's text as shown rather than rejecting a malformed address.
void EmailLink::sendEmail() { ask_.openUrl(QUrl(QStringLiteral("mailto:") + address_(), QUrl::TolerantMode)); }

void EmailLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) sendEmail();
}

void EmailLink::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) sendEmail();
}

}  // namespace vv::shared
