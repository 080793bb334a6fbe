#include "shared/settings_loader.h"

#include <filesystem>
#include <utility>

#include "data/data_folder.h"
#include "data/system_tables.h"
#include "db/error.h"
#include "db/table.h"
#include "shared/paths.h"

namespace vv::shared {

namespace {

// The settings tables are only read at start-up; a folder the user may only
// read still opens.
db::OpenOptions readOnly() {
    db::OpenOptions options;
    options.readOnly = true;
    return options;
}

}  // namespace

std::string productTitleFor(const std::string& workingFolder) {
    // Exactly these three spellings, as the marker has always been written.
    for (const char* marker : {"OMVI", "omvi", "Omvi"}) {
        std::error_code ec;
        const auto path = std::filesystem::path(workingFolder) / marker;
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec)) return "OMVI LITE";
    }
    return "VEK LITE";
}

SettingsLoader::SettingsLoader(Settings& settings, StartupPlaces places, LocateDataFn locateData)
    : settings_(settings), places_(std::move(places)), locateData_(std::move(locateData)) {}

void SettingsLoader::run() {
    brand();
    load();
}

void SettingsLoader::brand() { settings_.ProductTitle = productTitleFor(places_.workingFolder); }

void SettingsLoader::load() {
    settings_.ProgramFolder = withTrailingSeparator(places_.programFolder);
    settings_.DataFolder = settings_.ProgramFolder;

    settings_.SalesId = "XXX";
    settings_.EngineVersion = db::Table::engineVersion();

    if (!data::sysPathExists(settings_.ProgramFolder)) locateData();
    if (data::sysPathExists(settings_.ProgramFolder)) readSysPath();

    // The data folder is taken as stored, so one without its trailing
    // separator fails this test and the user is asked.
    if (!fileExists(settings_.DataFolder + "system.dbf")) locateData();
    // Stored without its separator it is still used, as the engine joins the name itself.
    if (!fileExists(withTrailingSeparator(settings_.DataFolder) + "system.dbf"))
        throw db::Error(db::ErrorKind::FileNotFound, noDataFolder());

    readSystem();
    readLocInfo();
    // A conversion a stopped program left half done is finished or undone
    // before any window opens a table.
    data::finishInterruptedConversions(settings_.DataFolder);
}

void SettingsLoader::locateData() {
    ++locateDataCalls_;
    if (locateData_) locateData_();
}

// Says where SYSTEM.DBF was looked for and what brings the program to it.
std::string SettingsLoader::noDataFolder() const {
    if (settings_.DataFolder.empty())
        return "No data folder was chosen. Start the program again and choose the folder that holds "
               "SYSTEM.DBF in Locate Data.";
    return "SYSTEM.DBF is not in the data folder " + toNativePath(settings_.DataFolder) +
           ". Start the program again and choose the folder that holds it in Locate Data, or restore the "
           "file from a backup.";
}

void SettingsLoader::readSysPath() {
    const data::SysPathFolders stored = data::readSysPath(settings_.ProgramFolder);
    settings_.DataFolder = toNativePath(stored.dataFolder);
    settings_.ReportFolder = toNativePath(stored.reportFolder);
    settings_.ContractFolder = toNativePath(stored.contractFolder);
    settings_.LettersFolder = toNativePath(stored.lettersFolder);
}

void SettingsLoader::readSystem() {
    auto table = db::Table::open(settings_.DataFolder, "system.dbf", readOnly());
    table->first();
    settings_.ConnectionType = ConnectionTypeName(*table);
    settings_.BackupDrive = table->getText("backupto");
    if (settings_.BackupDrive.empty()) settings_.BackupDrive = "A";
    if (settings_.ContractFolder.empty()) settings_.ContractFolder = defaultContractFolder(settings_.DataFolder);
    if (settings_.LettersFolder.empty()) settings_.LettersFolder = defaultLettersFolder();
    for (int i = 1; i <= 5; ++i) settings_.UserFieldLabels[i] = table->getText("user_fld" + std::to_string(i));
    settings_.KeepFields = table->getText("keep_flds");
}

void SettingsLoader::readLocInfo() {
    auto table = db::Table::open(settings_.DataFolder, "locinfo.dbf", readOnly());
    table->first();
    settings_.LocCode = table->getText("loccode");
    settings_.CurrentLocCode = settings_.LocCode;
    settings_.LocName = table->getText("locnam");
    settings_.RestName = table->hasField("restname") ? table->getText("restname") : std::string();
    settings_.LocAddr = table->getText("locaddr");
    settings_.LocCity = table->getText("loccity");
    settings_.LocState = table->getText("locstate");
    settings_.LocZip = table->getText("loczip");
    settings_.LocType = table->getText("loc_type");
}

}  // namespace vv::shared
