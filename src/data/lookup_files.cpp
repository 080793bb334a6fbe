/*
 * Decides from a file name alone whether an archive entry is taken, and as what. The uppercased
 * stem must name a catalogue table outside the program folder that is a lookup file or one of the
 * local-work tables. The extension then picks table, memo or index, and any other file is left
 * out.
 */
#include "data/lookup_files.h"

#include <algorithm>
#include <iterator>

#include "data/catalogue.h"
#include "db/file_name.h"

namespace vv::data {
namespace {

const char* const kLocalWork[] = {"SALECALL", "TRACES", "SALES", "EXPCALLS", "EXPTRACE", "EXPSALES", "BKUPDATE"};

// A name without a dot is all stem, since rfind gives npos and substr then keeps everything.
std::string stemOf(const std::string& upperName) { return upperName.substr(0, upperName.rfind('.')); }

std::string extensionOf(const std::string& upperName) {
    const auto dot = upperName.rfind('.');
    return dot == std::string::npos ? std::string() : upperName.substr(dot + 1);
}

}  // namespace

bool holdsLocalWork(const std::string& fileName) {
    const std::string stem = stemOf(db::upperAscii(fileName));
    return std::any_of(std::begin(kLocalWork), std::end(kLocalWork), [&](const char* w) { return stem == w; });
}

ArchiveFileUse archiveFileUse(const std::string& fileName) {
    const std::string name = db::upperAscii(fileName);
    // A name without an extension still finds its table, but its empty extension leaves it out.
    const TableDef* def = findTableDef(stemOf(name) + ".DBF");
    // SYSPATH lies in the program's folder, never in the data folder.
    const bool taken = def && def->folder != TableFolder::Program && (def->lookupFile || holdsLocalWork(name));
    if (!taken) return ArchiveFileUse::LeftOut;
    const std::string ext = extensionOf(name);
    if (ext == "DBF") return ArchiveFileUse::Table;
    if (ext == "FPT") return ArchiveFileUse::Memo;
    if (ext == "CDX") return ArchiveFileUse::Index;
    return ArchiveFileUse::LeftOut;
}

std::string leftOutMessage(const std::vector<std::string>& entryNames) {
    std::string text = "Left out " + std::to_string(entryNames.size()) +
                       (entryNames.size() == 1 ? " file that is no lookup file" : " files that are no lookup files") +
                       " of the full edition: ";
    // Example: seven names list the first five, then add " and 2 more".
    for (std::size_t i = 0; i < entryNames.size() && i < kLeftOutNamed; ++i) text += (i ? ", " : "") + entryNames[i];
    if (entryNames.size() > kLeftOutNamed)
        text += " and " + std::to_string(entryNames.size() - kLeftOutNamed) + " more";
    return text + ".";
}

}  // namespace vv::data
