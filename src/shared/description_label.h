// The blue text beside a code field that names what the code stands for
// ("Acme Travel" after ACME). It keeps the room it was laid out with, so a
// name appearing or changing never moves or shrinks the fields around it.
#pragma once

class QLabel;
class QWidget;

namespace vv::shared {

QLabel* descriptionLabel(QWidget* parent);

}  // namespace vv::shared
