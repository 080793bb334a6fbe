/*
 * Gathers each check's condition in the given order, lets RequiredFields::lastMissing pick the
 * failing one that comes last, and reports only that one.
 */
#include "shared/required_check.h"

#include <QString>
#include <QWidget>

#include "shared/required_fields.h"
#include "shared/user_interaction.h"

namespace vv::shared {

bool checkRequiredFields(UserInteraction& ask, QWidget* window, const std::vector<RequiredCheck>& checks) {
    std::vector<RequiredFields::Missing> conditions;
    conditions.reserve(checks.size());
    for (const RequiredCheck& c : checks) conditions.push_back(c.missing);
    const int last = RequiredFields::lastMissing(conditions);
    if (last < 0) return true;
    // A check with no focus field still fails; the focus simply stays where it is.
    if (QWidget* focus = checks[static_cast<std::size_t>(last)].focus) focus->setFocus(Qt::OtherFocusReason);
    ask.beep();
    ask.information(window, QString::fromLatin1(kFillInFields));
    return false;
}

}  // namespace vv::shared
