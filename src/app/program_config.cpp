/*
 * Backs the Configure Program window with three tables held open in edit mode. Each shown field is
 * mapped to its table and field name through a table indexed by ConfigField. open() must come
 * before value, setValue, width or save; otherwise they throw InvalidState. save() checks the
 * folders before writing anything, posts LOCINFO and SYSTEM, then SYSPATH, and last copies the new
 * folders and location into the shared settings.
 */
#include "app/program_config.h"

#include <cstddef>

#include "app/syspath_limit.h"
#include "data/system_tables.h"
#include "db/error.h"
#include "db/table.h"
#include "shared/paths.h"

namespace vv::app {

namespace {

// Indexed by the ConfigField value, so the entries must stay in the enum's order: the fourth
// entry, LOCCITY, is what ConfigField::LocCity (3) reads.
constexpr ConfigFieldInfo kFields[] = {
    {data::kLocInfoFile, "LOCCODE", true},  {data::kLocInfoFile, "LOCNAM", false},
    {data::kLocInfoFile, "LOCADDR", false}, {data::kLocInfoFile, "LOCCITY", false},
    {data::kLocInfoFile, "LOCSTATE", true}, {data::kLocInfoFile, "LOCZIP", true},
    {data::kSystemFile, "BACKUPTO", true},  {data::kSysPathFile, "PROG_PATH", false},
    {data::kSysPathFile, "MISC", false},
};

}  // namespace

// No range check: only the nine enumerated fields are valid.
const ConfigFieldInfo& configFieldInfo(ConfigField field) { return kFields[static_cast<std::size_t>(field)]; }

ProgramConfig::ProgramConfig(shared::Settings& settings) : settings_(settings) {}

ProgramConfig::~ProgramConfig() = default;

// Closing first lets a second open() discard unsaved edits and start again from the stored
// records.
void ProgramConfig::open() {
    close();
    locInfo_ = db::Table::open(settings_.DataFolder, data::kLocInfoFile);
    system_ = db::Table::open(settings_.DataFolder, data::kSystemFile);
    sysPath_ = db::Table::open(settings_.ProgramFolder, data::kSysPathFile);
    for (db::Table* t : {locInfo_.get(), system_.get(), sysPath_.get()}) data::editFirstRecord(*t);
}

bool ProgramConfig::isOpen() const { return locInfo_ && system_ && sysPath_; }

// Chosen by comparing file names. Anything that is neither LOCINFO nor SYSTEM, which means
// DataFolder and LettersFolder, goes to SYSPATH.
db::Table& ProgramConfig::tableOf(ConfigField field) const {
    if (!isOpen()) throw db::Error(db::ErrorKind::InvalidState, "The configuration tables are not open");
    const std::string table = configFieldInfo(field).table;
    if (table == data::kLocInfoFile) return *locInfo_;
    if (table == data::kSystemFile) return *system_;
    return *sysPath_;
}

void ProgramConfig::editing(db::Table& table) {
    // After a save that failed half way a table may be back in browse mode.
    if (table.state() == db::Table::State::Browse) data::editFirstRecord(table);
}

std::string ProgramConfig::value(ConfigField field) const {
    return tableOf(field).getText(configFieldInfo(field).field);
}

void ProgramConfig::setValue(ConfigField field, const std::string& text) {
    db::Table& table = tableOf(field);
    editing(table);
    table.setText(configFieldInfo(field).field, text);
}

int ProgramConfig::width(ConfigField field) const { return tableOf(field).field(configFieldInfo(field).field).width; }

void ProgramConfig::save() {
    if (!isOpen()) throw db::Error(db::ErrorKind::InvalidState, "The configuration tables are not open");
    // Nothing is saved unless the folders fit SYSPATH.DBF and the new data
    // folder can be used.
    std::vector<std::pair<std::string, std::string>> folders;
    // Each folder is checked with the separator it will be stored with, so the length check sees
    // the final text.
    for (const char* folder : {"prog_path", "cont_path", "misc", "rep_path"})
        folders.emplace_back(folder, shared::withTrailingSeparator(sysPath_->getText(folder)));
    if (const std::string problem = sysPathLimitProblem(*sysPath_, folders); !problem.empty())
        throw db::Error(db::ErrorKind::InvalidArgument, problem);
    // The first pair is prog_path, the data folder. Its trailing separator lets the file name be
    // appended directly: a folder typed without one still gains it before SYSTEM.DBF is tested
    // inside it.
    const std::string newData = shared::toNativePath(folders.front().second);
    if (!shared::fileExists(newData + data::kSystemFile) || !shared::fileExists(newData + data::kLocInfoFile))
        throw db::Error(db::ErrorKind::FileNotFound, "The data folder " + newData + " holds no " + data::kSystemFile +
                                                         " and " + data::kLocInfoFile + ". Nothing was saved.");
    editing(*locInfo_);
    // A blank room count is stored as 0 rather than left empty.
    for (const char* rooms : {"tier1_rms", "tier2_rms", "tier3_rms"})
        if (locInfo_->isBlank(rooms)) locInfo_->setNumber(rooms, 0);
    locInfo_->post();
    editing(*system_);
    system_->post();

    editing(*sysPath_);
    for (const char* folder : {"prog_path", "cont_path", "misc", "rep_path"})
        sysPath_->setText(folder, shared::withTrailingSeparator(sysPath_->getText(folder)));
    // Read back after the separators were added, so the settings' folders also end in a separator.
    settings_.DataFolder = shared::toNativePath(sysPath_->getText("prog_path"));
    settings_.ContractFolder = shared::toNativePath(sysPath_->getText("cont_path"));
    sysPath_->post();

    // Only the location is read again; the switches of SYSTEM.DBF wait for
    // the next start.
    system_ = db::Table::open(settings_.DataFolder, data::kSystemFile);
    // Replacing the pointers closes the old tables. The reopened ones are not put in edit mode
    // here; a later setValue gets there through editing().
    locInfo_ = db::Table::open(settings_.DataFolder, data::kLocInfoFile);
    // The location settings come from the first record, the same one the window edited.
    locInfo_->first();
    settings_.CurrentLocCode = locInfo_->getText("loccode");
    settings_.LocName = locInfo_->getText("locnam");
    settings_.LocAddr = locInfo_->getText("locaddr");
    settings_.LocCity = locInfo_->getText("loccity");
    settings_.LocState = locInfo_->getText("locstate");
    settings_.LocZip = locInfo_->getText("loczip");
}

// Resetting each pointer closes its table; with no tables left, isOpen() is false.
void ProgramConfig::close() {
    for (auto* t : {&locInfo_, &system_, &sysPath_}) t->reset();
}

}  // namespace vv::app
