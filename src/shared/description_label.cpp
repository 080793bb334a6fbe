#include "shared/description_label.h"

#include <QLabel>
#include <QSizePolicy>

namespace vv::shared {

namespace {

constexpr int kRoomInCharacters = 24;

}  // namespace

QLabel* descriptionLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    // Its text is no reason for the layout to change: the room it has is set.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * kRoomInCharacters);
    return label;
}

}  // namespace vv::shared
