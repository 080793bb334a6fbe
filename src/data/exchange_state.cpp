/*
 * Reads and writes the two one-record tables the exchange keeps in the data folder. LITEEXP.DBF is
 * first looked for by a case-blind search: without it, reads give empty texts and writes store
 * nothing. Writes go through editOnlyRecord, which edits the first record or appends one when the
 * table is empty, then post and close. BKUPDATE.DBF gets no such search, so a missing table is
 * left to Table::open.
 */
#include "data/exchange_state.h"

#include <vector>

#include "db/error.h"
#include "db/table.h"

namespace vv::data {
namespace {

constexpr const char* kLiteExp = "LITEEXP.DBF";
constexpr const char* kBackupDate = "BKUPDATE.DBF";

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII A to Z are lowered, by adding 32 ('A' 65 becomes 'a' 97); every other byte
        // compares as it is.
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    // Only spaces are stripped: "  ab " gives b 2 and last 3, so substr(2, 2) is "ab"; an
    // all-space text returns empty above.
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The table's one record, ready to be changed.
void editOnlyRecord(db::Table& t) {
    t.first();
    // eof right after first means the table has no record, so the one record is appended rather
    // than edited.
    if (t.eof())
        t.append();
    else
        t.edit();
}

void rememberIn(const std::string& dataFolder, const char* field, const std::string& text, db::FileSystem& files) {
    if (!findFileIgnoringCase(dataFolder, kLiteExp, files)) return;
    db::OpenOptions options;
    options.fileSystem = &files;
    auto t = db::Table::open(dataFolder, kLiteExp, options);
    editOnlyRecord(*t);
    t->setText(field, text);
    t->post();
    t->close();
}

}  // namespace

std::optional<std::string> findFileIgnoringCase(const std::string& folder, const std::string& name,
                                                db::FileSystem& files) {
    // Folders of the same name are no table's file.
    auto found = files.findIgnoringCase(folder, name);
    // A folder and a file may differ only in case, so the listing is scanned for a non-folder
    // entry of the same name; a failed listing gives nullopt.
    if (found && files.isFolder(*found)) {
        found.reset();
        std::vector<std::string> names;
        try {
            names = files.list(folder);
        } catch (const db::Error&) {
            return std::nullopt;
        }
        for (const auto& entry : names) {
            const std::string path = db::joinPath(folder, entry);
            if (sameIgnoringCase(entry, name) && !files.isFolder(path)) return path;
        }
    }
    return found;
}

LastExchange readLastExchange(const std::string& dataFolder) {
    LastExchange last;
    if (!findFileIgnoringCase(dataFolder, kLiteExp)) return last;
    auto t = db::Table::open(dataFolder, kLiteExp);
    t->first();
    if (t->eof()) return last;
    last.exportLocation = trimmed(t->getText("LITEEXPORT"));
    last.importArchive = trimmed(t->getText("LITEIMPORT"));
    return last;
}

void rememberExportLocation(const std::string& dataFolder, const std::string& location, db::FileSystem& files) {
    rememberIn(dataFolder, "LITEEXPORT", location, files);
}

void rememberImportArchive(const std::string& dataFolder, const std::string& archive, db::FileSystem& files) {
    rememberIn(dataFolder, "LITEIMPORT", archive, files);
}

db::Date lastExportDate(const std::string& dataFolder, db::FileSystem& files) {
    db::OpenOptions options;
    options.fileSystem = &files;
    auto t = db::Table::open(dataFolder, kBackupDate, options);
    t->first();
    // An empty BKUPDATE.DBF reads as the empty date, which every real export date is later than.
    return t->eof() ? db::Date() : t->getDate("EXPDATE");
}

void setLastExportDate(const std::string& dataFolder, db::Date date, db::FileSystem& files) {
    db::OpenOptions options;
    options.fileSystem = &files;
    auto t = db::Table::open(dataFolder, kBackupDate, options);
    editOnlyRecord(*t);
    t->setDate("EXPDATE", date);
    t->post();
    t->close();
}

}  // namespace vv::data
