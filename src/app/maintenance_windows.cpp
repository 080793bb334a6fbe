/*
 * Plugs the maintenance commands into the window openers: index files, update keys, browse file,
 * and table encryption and decryption. Each opener works on the main window from its context. The
 * data folder is read from the settings each time a command runs, so a folder changed by Configure
 * Program is used at once.
 */
#include "app/maintenance_windows.h"

#include "app/browse_file_window.h"
#include "app/index_window.h"
#include "app/table_encryption_menu.h"
#include "app/update_keys_window.h"
#include "shared/settings.h"

namespace vv::app {

void plugInMaintenanceWindows(WindowOpeners& openers) {
    auto dataFolder = [] { return shared::settings().DataFolder; };
    openers.indexFiles = [dataFolder](const WindowContext& c) { openIndexWindow(c.mainWindow, dataFolder()); };
    openers.updateKeys = [dataFolder](const WindowContext& c) { openUpdateKeysWindow(c.mainWindow, dataFolder()); };
    openers.browseFile = [dataFolder](const WindowContext& c) {
        openBrowseFileWindow(c.mainWindow, dataFolder(), c.services);
    };
    openers.encryptTables = [dataFolder](const WindowContext& c) {
        encryptTablesCommand(c.mainWindow, dataFolder(), c.services.ask());
    };
    openers.decryptTables = [dataFolder](const WindowContext& c) {
        decryptTablesCommand(c.mainWindow, dataFolder(), c.services.ask());
    };
}

}  // namespace vv::app
