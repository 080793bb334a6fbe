/*
 * Writes sample RTF form letters, one per kLetters name, into a Letters folder and lists their
 * file names in LETTERS.DBF. Each letter is a shared header of <<...>> merge fields, the body at
 * the same index in kBodies, and a signature block. Letter files that already exist and a table
 * that already has records are left alone, so the setup can run again.
 */
#include "data/demo_letters.h"

#include <string>

#include "data/data_folder.h"
#include "data/demo_content.h"
#include "db/file_system.h"
#include "db/table.h"

namespace vv::data::demo {
namespace {

// The body of each letter, in the order of kLetters; "\par" ends a paragraph.
constexpr const char* kBodies[] = {
    "Thank you for taking the time to meet with me. It was a pleasure to learn more about "
    "<<ACCTNAME>> and your travel plans for the coming year.\\par\\par "
    "I have noted your requirements and will follow up with our best rates shortly.",
    "As promised, please find below our proposal for <<ACCTNAME>> (account <<FILECODE>>).\\par\\par "
    "We would be delighted to welcome your travellers and will hold the rates quoted for thirty days.",
    "Welcome to the Harbour View Hotel & Suites. We are glad that <<ACCTNAME>> has chosen us "
    "for its stays in <<CITY>>.\\par\\par Your dedicated contact is <<SALESID>>, <<SALESTITLE>>.",
};
// Bodies are matched to letter names by index, so the two lists must stay the same length and
// order.
static_assert(std::size(kBodies) == kLetters.size());

// The header opens the RTF group and the appended tail closes it with "}"; each "\\par" in the
// source is an RTF \par.
std::string letterRtf(const char* body) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
        "<<DATE>>\\par\\par "
        "<<CSAL>> <<CFIRST>> <<CLAST>>\\par <<CTITLE>>\\par <<ACCTNAME>>\\par <<ADDR1>>\\par <<ADDR2>>\\par "
        "<<CITY>>, <<STATE>> <<ZIP>>\\par\\par "
        "Dear <<CSAL>> <<CLAST>>,\\par\\par ";
    rtf += body;
    rtf += "\\par\\par Sincerely,\\par\\par <<SALESID>>\\par <<SALESTITLE>>\\par }";
    return rtf;
}

}  // namespace

void writeDemoLetters(const std::string& folder) {
    db::FileSystem& files = db::FileSystem::local();
    files.createFolders(folder);
    for (std::size_t i = 0; i < kLetters.size(); ++i) {
        const std::string path = db::joinPath(folder, std::string(kLetters[i]));
        // Existing files are skipped, so letters a user has edited survive another run.
        if (files.exists(path)) continue;
        const std::string text = letterRtf(kBodies[i]);
        files.open(path, db::OpenMode::CreateTruncate)->writeAt(0, text.data(), text.size());
    }
}

}  // namespace vv::data::demo

namespace vv::data {

// Adds a separator only if none ends the folder; an empty folder gives the relative "Letters/".
std::string sampleLettersFolder(const std::string& dataFolder) {
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + "Letters/";
}

// The files are written first, but rows are added only to an empty table, so a table holding any
// records gets none.
void addSampleLetters(const std::string& dataFolder) {
    demo::writeDemoLetters(sampleLettersFolder(dataFolder));
    auto letters = db::Table::open(dataFolder, "LETTERS.DBF");
    if (letters->recordCount() != 0) return;
    for (const auto name : demo::kLetters) {
        letters->append();
        letters->setText("FILE_NAME", std::string(name));
        letters->post();
    }
}

}  // namespace vv::data
