// The program's own preferences as Configure Program edits them: the
// hotel's closed days (OfficeDays' text) and the paper of address labels.
// A text that cannot be read is refused with what is wrong in it, and then
// nothing is saved.
#pragma once

#include <optional>
#include <string>

#include <QString>

#include "shared/program_preferences.h"

namespace vv::app {

struct PreferencesEntry {
    std::string closedDays;
    shared::LabelPaper paper = shared::LabelPaper::Letter;
};

// What the form shows: the values stored in the settings file of
// `programFolder`, or Monday to Friday and letter.
PreferencesEntry storedPreferences(const std::string& programFolder);

// The message for closed days that cannot be read; nullopt when they can.
std::optional<QString> closedDaysProblem(const std::string& text);

// Stores both (the closed days in their tidy form). The caller has checked
// closedDaysProblem first. Throws when the settings file cannot be written.
void storePreferences(const std::string& programFolder, const PreferencesEntry& entry);

}  // namespace vv::app
