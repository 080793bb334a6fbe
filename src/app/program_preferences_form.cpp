/*
 * Reads, checks and stores the program's closed days and label paper for one program folder. The
 * closed days go through OfficeDays both ways: storedPreferences shows their text form,
 * closedDaysProblem gathers the problems fromText reports into one message, and storePreferences
 * parses the text again and stores the form OfficeDays writes back.
 */
#include "app/program_preferences_form.h"

#include <vector>

#include "traces/office_day_move.h"

namespace vv::app {

PreferencesEntry storedPreferences(const std::string& programFolder) {
    return {traces::configuredOfficeDays(programFolder).toText(), shared::storedLabelPaper(programFolder)};
}

std::optional<QString> closedDaysProblem(const std::string& text) {
    std::vector<std::string> problems;
    traces::OfficeDays::fromText(text, &problems);
    if (problems.empty()) return std::nullopt;
    QString message = QStringLiteral("The closed days cannot be read: ");
    // Problems are joined with "; ", so two problems a and b read "...: a; b" before the example
    // of the expected form.
    for (std::size_t i = 0; i < problems.size(); ++i)
        message += (i ? QStringLiteral("; ") : QString()) + QString::fromStdString(problems[i]);
    return message + QStringLiteral(
                         ".\nWrite the closed weekdays, a semicolon, then the closed dates, e.g. "
                         "\"Sun Sat;12/25/26 01/01/27\". Nothing was saved.");
}

void storePreferences(const std::string& programFolder, const PreferencesEntry& entry) {
    shared::storeOfficeDays(programFolder, traces::OfficeDays::fromText(entry.closedDays).toText());
    shared::storeLabelPaper(programFolder, entry.paper);
}

}  // namespace vv::app
