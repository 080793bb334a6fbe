/*
 * Records a data folder chosen by the user. prepare must run first: it sets the program folder and
 * makes sure SYSPATH.DBF exists. accept checks the folder for account.dbf and checks the derived
 * folders against the field sizes of SYSPATH. Only then does it write the settings, SYSPATH's
 * first record and the data folder's SYSTEM record. createAndAccept first builds a working data
 * folder when account.dbf is missing.
 */
#include "app/locate_data.h"

#include <cctype>
#include <utility>

#include "app/syspath_limit.h"
#include "data/data_folder.h"
#include "data/system_tables.h"
#include "db/table.h"
#include "shared/paths.h"

namespace vv::app {

namespace {

// Lower-cases a copy byte by byte, so "D:\VEK\DATA\" matches, and so does any longer name that
// contains "vek".
bool mentionsVek(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("vek") != std::string::npos;
}

}  // namespace

LocatedFolders locatedFoldersFor(const std::string& folder) {
    const bool vek = mentionsVek(folder);
    LocatedFolders f;
    f.dataFolder = folder;
    // The contract and letters folders are placed on the data folder's drive. The report folder is
    // the same for every data folder.
    f.contractFolder = shared::onDriveOf(folder, vek ? "vek\\contract\\" : "contract\\");
    f.reportFolder = shared::toNativePath("c:\\vek\\reports\\");
    f.lettersFolder = shared::onDriveOf(folder, vek ? "vek\\letters\\" : "letters\\");
    return f;
}

LocateData::LocateData(shared::Settings& settings, std::string programFolder)
    : settings_(settings), programFolder_(shared::withTrailingSeparator(programFolder)) {}

std::string LocateData::prepare() {
    settings_.ProgramFolder = programFolder_;
    std::string initial = shared::toNativePath("c:\\vek\\data");
    // A missing SYSPATH is created empty and the edit box starts at "c:\vek\data". An empty
    // PROG_PATH in an existing SYSPATH gives that default too.
    if (data::sysPathExists(programFolder_)) {
        const std::string stored = data::readSysPath(programFolder_).dataFolder;
        if (!stored.empty()) initial = shared::toNativePath(stored);
    } else {
        data::createSysPath(programFolder_);
    }
    return initial;
}

LocateData::Result LocateData::accept(std::string& folder) {
    // SYSPATH is opened before the folder is even checked, so a missing SYSPATH is an engine error
    // and not PathNotFound.
    auto sysPath = db::Table::open(programFolder_, data::kSysPathFile);
    folder = shared::withTrailingSeparator(shared::toNativePath(folder));
    if (!shared::fileExists(folder + "account.dbf")) return Result::PathNotFound;

    const LocatedFolders located = locatedFoldersFor(folder);
    // The limits are checked before anything is written, so PathTooLong leaves the settings and
    // both tables untouched.
    problem_ = sysPathLimitProblem(*sysPath, {{"prog_path", located.dataFolder},
                                              {"cont_path", located.contractFolder},
                                              {"rep_path", located.reportFolder},
                                              {"misc", located.lettersFolder}});
    if (!problem_.empty()) return Result::PathTooLong;
    settings_.DataFolder = folder;
    data::editFirstRecord(*sysPath);
    sysPath->setText("prog_path", located.dataFolder);
    sysPath->setText("cont_path", located.contractFolder);
    sysPath->setText("rep_path", located.reportFolder);
    sysPath->setText("misc", located.lettersFolder);
    sysPath->post();
    // SYSPATH is closed before the data folder's SYSTEM.DBF is opened.
    sysPath->close();

    auto system = db::Table::open(folder, data::kSystemFile);
    data::editFirstRecord(*system);
    system->setText("prog_path", folder);
    system->post();
    return Result::Accepted;
}

LocateData::Result LocateData::createAndAccept(std::string& folder, bool demo,
                                               const std::function<void(const std::string&)>& progress) {
    // A folder that already holds account.dbf is accepted as it is, without being rebuilt.
    if (!shared::fileExists(shared::withTrailingSeparator(folder) + "account.dbf"))
        data::createWorkingDataFolder(folder, demo, progress);
    return accept(folder);
}

}  // namespace vv::app
