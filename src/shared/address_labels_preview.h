// Address labels (address_labels.h) in the print preview, from where the
// user prints them.
#pragma once

#include <vector>

#include "shared/address_labels.h"

class QWidget;

namespace vv::shared {

// Shows the labels in the maximised print preview, modally.
void previewLabels(const std::vector<AddressLabel>& labels, const LabelSheet& sheet, QWidget* parent);

}  // namespace vv::shared
