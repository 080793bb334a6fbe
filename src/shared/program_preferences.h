// The program's own preferences, kept apart from the hotel's tables: the
// hotel's closed days (as OfficeDays' text) and the paper of address
// labels. They lie in VEKVORO.INI beside SYSPATH.DBF, in the folder the
// start-up chose for the program's settings (Settings::ProgramFolder), so
// each installation keeps its own. Each call names that folder.
#pragma once

#include <optional>
#include <string>

#include <QByteArray>
#include <QString>

namespace vv::shared {

enum class LabelPaper { Letter, A4 };

// The file for the settings folder `programFolder`; empty when there is none.
QString preferencesFile(const std::string& programFolder);

// The closed days as last stored; nullopt when never set (the hotel then
// works Monday to Friday).
std::optional<std::string> storedOfficeDays(const std::string& programFolder);
void storeOfficeDays(const std::string& programFolder, const std::string& text);

// Letter unless A4 was chosen.
LabelPaper storedLabelPaper(const std::string& programFolder);
void storeLabelPaper(const std::string& programFolder, LabelPaper paper);

// The columns of a window's grid as the user left them (a header's saved
// widths and order); empty when never stored or without a settings folder.
QByteArray storedGridColumns(const std::string& programFolder, const QString& window);
// Never throws: columns that cannot be remembered (a read-only settings
// file) are simply not.
void storeGridColumns(const std::string& programFolder, const QString& window, const QByteArray& state);

// The salesperson the Today window was last set to by `user` (a login
// name), so each user who shares an installation finds their own; empty:
// everyone's, also when never stored or without a settings folder.
std::string storedTodaySalesperson(const std::string& programFolder, const std::string& user);
// Never throws, as storeGridColumns.
void storeTodaySalesperson(const std::string& programFolder, const std::string& user, const std::string& salesId);

// "Letter" and "A4", as the settings file and Configure Program show them.
QString labelPaperName(LabelPaper paper);
std::optional<LabelPaper> labelPaperFromName(const QString& name);

}  // namespace vv::shared
