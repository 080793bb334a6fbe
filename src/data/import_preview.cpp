/*
 * Compares each staged table with the data folder's table of the same name before an import.
 * Records are keyed by a code field or by record number, and each key maps to the joined text of
 * the fields both tables share. Comparing those texts sorts records into added, changed, unchanged
 * or removed. previewChanges fills the counts and a few example keys per table, and previewLines
 * turns the result into readable lines.
 */
#include "data/import_preview.h"

#include <map>
#include <memory>

#include "data/catalogue.h"
#include "data/exchange_state.h"
#include "data/lookup_files.h"
#include "data/open_table.h"
#include "db/error.h"
#include "db/table.h"

namespace vv::data {
namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The field records are matched by, or empty for the record number.
std::string keyFieldOf(const std::string& table) {
    // ACCOUNT.DBF matches by FILE_CODE, CONTACTS.DBF and a table without tags by record number,
    // and any other table by its first tag's expression when that names a field; a table tableDef
    // does not know goes by record number.
    const TableDef* def = nullptr;
    try {
        def = &tableDef(table);
    } catch (const db::Error&) {
        return {};
    }
    if (def->fileName == "ACCOUNT.DBF") return "FILE_CODE";
    if (def->fileName == "CONTACTS.DBF" || def->tags.empty()) return {};
    // A code table is indexed first on its code field alone.
    const std::string& expression = def->tags.front().expression;
    return def->findField(expression) ? expression : std::string();
}

std::unique_ptr<db::Table> openForReading(const std::string& folder, const std::string& name) {
    db::OpenOptions options;
    options.readOnly = true;
    return openTable(folder, name, options);
}

// Per record: its key (or number) and every value of the fields both
// tables have, in one text.
struct Records {
    std::vector<std::string> keys;
    std::map<std::string, std::string> byKey;
};

Records readRecords(db::Table& t, const std::string& keyField, const std::vector<std::string>& fields) {
    Records r;
    std::vector<int> at;
    for (const auto& f : fields) at.push_back(t.fieldIndex(f));
    const int key = keyField.empty() ? -1 : t.fieldIndex(keyField);
    for (t.first(); !t.eof(); t.next()) {
        std::string content;
        for (const int i : at) {
            content += t.getText(i);
            // The 0x1F separator keeps neighbouring values apart, so "AB" then "C" differs from
            // "A" then "BC".
            content += '\x1f';
        }
        // Keys drop trailing spaces; without a key field a record is named "record N" by its
        // number.
        const std::string k = key >= 0 ? trimmed(t.getText(key)) : "record " + std::to_string(t.recno());
        // A repeated key keeps only its first record, so later duplicates are neither counted nor
        // compared.
        if (r.byKey.emplace(k, std::move(content)).second) r.keys.push_back(k);
    }
    return r;
}

void example(std::vector<std::string>& list, const std::string& key) {
    // At most kPreviewExamples keys are kept; the counts go on beyond them.
    if (list.size() < kPreviewExamples) list.push_back(key);
}

}  // namespace

ImportPreview previewChanges(const std::string& dataFolder, const std::string& stagingFolder,
                             const std::vector<std::string>& tables) {
    ImportPreview preview;
    for (const auto& name : tables) {
        TableChanges c;
        c.table = name;
        c.matchedBy = keyFieldOf(name);
        auto incoming = openForReading(stagingFolder, name);
        std::unique_ptr<db::Table> current;
        // A table missing from the data folder leaves current null, so every incoming record
        // counts as added and the table is marked new.
        if (findFileIgnoringCase(dataFolder, name)) current = openForReading(dataFolder, name);
        c.newTable = !current;
        std::vector<std::string> fields;
        // Only fields present in both tables are compared, so a field that exists on one side
        // alone changes no record.
        for (const auto& f : incoming->fields())
            if (!current || current->hasField(f.name)) fields.push_back(f.name);
        // Falls back to record numbers when either side lacks the key field.
        if (!c.matchedBy.empty() && (!incoming->hasField(c.matchedBy) || (current && !current->hasField(c.matchedBy))))
            c.matchedBy.clear();
        const Records after = readRecords(*incoming, c.matchedBy, fields);
        const Records before = current ? readRecords(*current, c.matchedBy, fields) : Records{};
        for (const auto& k : after.keys) {
            const auto it = before.byKey.find(k);
            if (it == before.byKey.end()) {
                ++c.added;
                example(c.addedExamples, k);
            } else if (it->second != after.byKey.at(k)) {
                ++c.changed;
                example(c.changedExamples, k);
            } else {
                ++c.unchanged;
            }
        }
        for (const auto& k : before.keys)
            if (!after.byKey.count(k)) {
                ++c.removed;
                example(c.removedExamples, k);
            }
        preview.tables.push_back(std::move(c));
    }
    return preview;
}

std::vector<std::string> previewLines(const ImportPreview& preview) {
    std::vector<std::string> lines;
    auto list = [](const std::vector<std::string>& examples, uint32_t count) {
        std::string s;
        for (const auto& e : examples) s += (s.empty() ? "" : ", ") + e;
        // The ellipsis shows that more records were counted than kept as examples.
        if (count > examples.size()) s += ", ...";
        return s;
    };
    for (const auto& t : preview.tables) {
        std::string line = t.table + ": " + std::to_string(t.added) + " added, " + std::to_string(t.changed) +
                           " changed, " + std::to_string(t.removed) + " removed, " + std::to_string(t.unchanged) +
                           " unchanged";
        line += t.newTable            ? " (a new table)"
                : t.matchedBy.empty() ? " (by record number)"
                                      : " (by " + t.matchedBy + ")";
        lines.push_back(line);
        if (t.added) lines.push_back("    added: " + list(t.addedExamples, t.added));
        if (t.changed) lines.push_back("    changed: " + list(t.changedExamples, t.changed));
        if (t.removed) lines.push_back("    removed: " + list(t.removedExamples, t.removed));
    }
    if (!preview.otherFiles.empty()) {
        std::string line = "Other files replaced or added:";
        for (const auto& f : preview.otherFiles) line += " " + f;
        lines.push_back(line);
    }
    if (!preview.leftOut.empty()) lines.push_back(leftOutMessage(preview.leftOut));
    return lines;
}

}  // namespace vv::data
