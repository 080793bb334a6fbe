/*
 * Reads and writes the single record of SYSPATH.DBF through the table engine. Writing creates the
 * table when it is missing, opens it, uses editFirstRecord to put it into edit or append mode on
 * its first record, sets the fields and posts. Reading opens the table read-only through the given
 * file system and copies four fields.
 */
#include "data/system_tables.h"

#include "data/catalogue.h"
#include "db/file_system.h"
#include "db/table.h"

namespace vv::data {

namespace {

std::string withSeparator(std::string folder) {
    // An empty folder becomes "/". "C:\vv" becomes "C:\vv/". A folder already ending in '/' or '\'
    // is returned unchanged.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    return folder;
}

}  // namespace

bool sysPathExists(const std::string& programFolder) {
    return db::FileSystem::local().findIgnoringCase(programFolder, kSysPathFile).has_value();
}

void createSysPath(const std::string& programFolder) {
    db::Table::create(programFolder, kSysPathFile, tableDef(kSysPathFile).fields);
}

SysPathFolders readSysPath(const std::string& programFolder, db::FileSystem& files) {
    // Only read here: a SYSPATH.DBF the user may not write (a program folder
    // under Program Files) must not stop the start-up.
    db::OpenOptions readOnly;
    readOnly.readOnly = true;
    readOnly.fileSystem = &files;
    auto table = db::Table::open(programFolder, kSysPathFile, readOnly);
    table->first();
    SysPathFolders f;
    f.dataFolder = table->getText("PROG_PATH");
    f.reportFolder = table->getText("REP_PATH");
    f.contractFolder = table->getText("CONT_PATH");
    f.lettersFolder = table->getText("MISC");
    return f;
}

void editFirstRecord(db::Table& table) {
    table.first();
    if (table.eof())
        table.append();
    else
        table.edit();
}

void writeSysPath(const std::string& programFolder, const std::string& dataFolder, const std::string& lettersFolder) {
    if (!sysPathExists(programFolder)) createSysPath(programFolder);
    auto table = db::Table::open(programFolder, kSysPathFile);
    editFirstRecord(*table);
    table->setText("PROG_PATH", withSeparator(dataFolder));
    // A given letters folder also gets a separator. An empty one with dataFolder "D:\vv" gives
    // "D:\vv/" + "letters", which is then ended as "D:\vv/letters/".
    table->setText("MISC",
                   withSeparator(lettersFolder.empty() ? withSeparator(dataFolder) + "letters" : lettersFolder));
    table->post();
}

}  // namespace vv::data
