/*
 * Connects the encrypt and decrypt menu commands to the data-layer conversions, passing each
 * progress message to the user as an information box.
 */
#include "app/table_encryption_menu.h"

#include <QString>

#include "data/table_encryption_commands.h"
#include "shared/user_interaction.h"

namespace vv::app {

namespace {

data::ProgressFn tellUser(QWidget* parent, shared::UserInteraction& ask) {
    // Captures `ask` by reference; the function is used only during the encrypt or decrypt call,
    // while `ask` is still alive.
    return [parent, &ask](const std::string& message) { ask.information(parent, QString::fromStdString(message)); };
}

}  // namespace

void encryptTablesCommand(QWidget* parent, const std::string& dataFolder, shared::UserInteraction& ask) {
    data::encryptTables(dataFolder, tellUser(parent, ask));
}

void decryptTablesCommand(QWidget* parent, const std::string& dataFolder, shared::UserInteraction& ask) {
    data::decryptTables(dataFolder, tellUser(parent, ask));
}

}  // namespace vv::app
