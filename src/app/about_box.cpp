/*
 * Builds the About window as a column of centred labels: the program name, the version, a logo
 * painted at run time, a rule, three notices in a smaller font, and an OK button. OK and Escape
 * both close it through shared::closeWindowOf rather than closing the widget itself, and the logo
 * function is shared with whatever else needs the program's icon.
 */
#include "app/about_box.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "shared/mdi_child.h"
#include "shared/product.h"

namespace vv::app {

namespace {

// The object name is set on every label so that each one can be looked up by name.
QLabel* centred(const QString& text, QWidget* parent, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// The product logo: drawn, so the program carries no image files.
QPixmap productLogo() {
    QPixmap pixmap(64, 64);
    // The pixmap starts transparent, so the corners outside the circle show whatever lies behind
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top-left corner (lighter) to the bottom-right corner
    // (darker).
    QLinearGradient fill(0, 0, 64, 64);
    fill.setColorAt(0, QColor(0x2a, 0x5d, 0xb0));
    fill.setColorAt(1, QColor(0x0b, 0x1f, 0x4d));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0xd4, 0xaf, 0x37), 3));
    // The circle is inset by 3 pixels, so the 3-pixel pen, which straddles the outline, stays
    // inside the 64×64 pixmap.
    p.drawEllipse(QRectF(3, 3, 58, 58));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(24);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("VV"));
    return pixmap;
}

TAboutbox::TAboutbox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Aboutbox"));
    setWindowTitle(QStringLiteral("About"));

    auto* product = centred(QString::fromUtf8(shared::kProgramName), this, "ProductName");
    auto* version = centred(QString::fromUtf8(shared::kProgramVersion), this, "Version");
    QFont bold = product->font();
    bold.setBold(true);
    // The name is drawn 4 points larger than the default font and in bold; the version keeps the
    // default size in bold.
    product->setFont(QFont(bold.family(), bold.pointSize() + 4, QFont::Bold));
    version->setFont(bold);

    auto* picture = centred(QString(), this, "ProgramIcon");
    picture->setPixmap(productLogo());

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addWidget(picture);
    layout->addWidget(rule);
    QFont small = font();
    // The notices use 85% of the window font's point size.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const char* notices[] = {"Copyright (c) the Vek Voro developers.", "Licensed for the sales office of one hotel.",
                             "Provided as is, without warranty of any kind."};
    for (const char* notice : notices) {
        auto* line = centred(QString::fromUtf8(notice), this, "Notice");
        line->setFont(small);
        layout->addWidget(line);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("OKButton"));
    buttons->setCenterButtons(true);
    // OK closes the window this widget sits in, the same way Escape does.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { shared::closeWindowOf(this); });
    layout->addWidget(buttons);
    // Giving focus to the box passes it on to the OK button.
    setFocusProxy(buttons->button(QDialogButtonBox::Ok));
}

void TAboutbox::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window and is not passed on; every other key goes to the base class.
    if (event->key() == Qt::Key_Escape) return shared::closeWindowOf(this);
    QWidget::keyPressEvent(event);
}

}  // namespace vv::app
