/*
 * Chooses the folder that keeps SYSPATH.DBF. It is the program folder when the file is found
 * there, otherwise the per-user configuration folder, which is created when missing.
 */
#include "app/settings_folder.h"

#include <filesystem>

#include <QStandardPaths>

#include "data/system_tables.h"
#include "shared/paths.h"

namespace vv::app {

std::string settingsFolderFor(const std::string& programFolder, const std::string& userFolder) {
    if (data::sysPathExists(shared::withTrailingSeparator(programFolder))) return programFolder;
    std::error_code ec;
    // A failure to create the folder is not reported; the folder is returned either way.
    std::filesystem::create_directories(userFolder, ec);
    return userFolder;
}

std::string settingsFolderFor(const std::string& programFolder) {
    return settingsFolderFor(programFolder,
                             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString());
}

}  // namespace vv::app
