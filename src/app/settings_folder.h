// Where this program keeps its own SYSPATH.DBF (which names the data folder):
// beside the program when a copy run from a folder has one there (as
// vekvoro-admin write-syspath makes it), otherwise where the desktop keeps
// programs' settings, so an installed program in a read-only folder starts
// and remembers its data folder per user.
#pragma once

#include <string>

namespace vv::app {

// `programFolder`: the folder of the program file. `userFolder`: the
// desktop's place for this program's settings (QStandardPaths'
// AppConfigLocation); made when it is chosen and missing.
std::string settingsFolderFor(const std::string& programFolder, const std::string& userFolder);

// The same with the desktop's own place.
std::string settingsFolderFor(const std::string& programFolder);

}  // namespace vv::app
