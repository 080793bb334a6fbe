/*
 * Keeps SHIPPED.TXT: a head line "DAY", a tab and a day, then one tab-separated line per record
 * with its table, key, day and either a 16-digit lowercase hex fingerprint or "to ship". read
 * loads the lines into a map keyed by table and key, skipping any it cannot parse. An export asks
 * changedSinceShipped while it chooses records, then calls startExport, then shipped or leftOut
 * for each record, then write. Fingerprints are 64-bit FNV-1a hashes of field bytes.
 */
#include "data/shipped_fingerprints.h"

#include <sstream>

#include "data/durable_file.h"
#include "db/error.h"
#include "db/table.h"

namespace vv::data {
namespace {

// FNV-1a: small, fixed by definition, so a file written by one build is
// read alike by the next.
constexpr Fingerprint kFnvOffset = 14695981039346656037ull;
constexpr Fingerprint kFnvPrime = 1099511628211ull;

// Each byte is xored in and then multiplied by the prime, wrapping modulo 2^64.
void mix(Fingerprint& h, std::string_view bytes) {
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= kFnvPrime;
    }
}

constexpr std::string_view kToShip = "to ship";

// Writes all 16 nibbles, most significant first, so leading zeros stay and fromHex can insist on
// 16 characters.
std::string hex(Fingerprint f) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, f >>= 4) text[static_cast<std::size_t>(i)] = digits[f & 15];
    return text;
}

// Accepts only exactly 16 lowercase hex digits, the form hex writes.
std::optional<Fingerprint> fromHex(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    Fingerprint f = 0;
    for (const char c : text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        f = f << 4 | static_cast<Fingerprint>(d);
    }
    return f;
}

std::string readText(const std::string& path, db::FileSystem& files) {
    auto file = files.open(path, db::OpenMode::ReadOnly);
    std::string text(static_cast<std::size_t>(file->size()), '\0');
    file->readExact(0, text.data(), text.size());
    return text;
}

// Splits at every tab and keeps empty fields: "a\t\tb" gives three fields, and a line without a
// tab gives one.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const auto tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) return fields;
        at = tab + 1;
    }
}

}  // namespace

Fingerprint fingerprintOf(const db::Table& table, const std::vector<int>& fields) {
    Fingerprint h = kFnvOffset;
    for (const int i : fields) {
        if (table.fields()[static_cast<std::size_t>(i)].isMemoLike())
            mix(h, table.getText(i));
        else
            mix(h, table.rawField(i));
        // The 0x1f byte after each field keeps the values "AB","C" apart from "A","BC".
        mix(h, "\x1f");
    }
    return h;
}

std::string shippedKeyOf(const db::Table& table, int keyField) {
    std::string key = keyField >= 0 ? table.getText(keyField) : std::string();
    while (!key.empty() && key.back() == ' ') key.pop_back();
    // A tab or line end would break the file's lines; no real KEY has one.
    for (char& c : key)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    // A blank KEY falls back to the record number, for example "#17".
    return key.empty() ? "#" + std::to_string(table.recno()) : key;
}

std::string ShippedFingerprints::entryName(std::string_view table, const std::string& key) {
    return std::string(table) + '\t' + key;
}

ShippedFingerprints ShippedFingerprints::read(const std::string& dataFolder, db::Date lastExport,
                                              db::FileSystem& files) {
    ShippedFingerprints shipped;
    shipped.day_ = lastExport;
    const std::string path = db::joinPath(dataFolder, kShippedFileName);
    if (!files.exists(path)) return shipped;
    std::istringstream in(readText(path, files));
    std::string line;
    if (!std::getline(in, line)) return shipped;
    const auto head = fieldsOf(line);
    // A head line that is not DAY and a valid day leaves the day at lastExport with no entries.
    const auto day = head.size() == 2 && head[0] == "DAY" ? db::Date::fromDtos(head[1]) : std::nullopt;
    // Written durably, so never half; anything else is not our writing and
    // counts for nothing (the fallback ships more, never less).
    if (!day) return shipped;
    shipped.day_ = *day;
    while (std::getline(in, line)) {
        const auto f = fieldsOf(line);
        // Lines without exactly four fields, a valid day and a fingerprint or "to ship" are
        // skipped; a later line for the same table and key replaces an earlier one.
        if (f.size() != 4) continue;
        const auto entryDay = db::Date::fromDtos(f[2]);
        if (!entryDay) continue;
        Entry e{*entryDay, 0, f[3] == kToShip};
        if (!e.toShip) {
            const auto print = fromHex(f[3]);
            if (!print) continue;
            e.fingerprint = *print;
        }
        shipped.entries_[entryName(f[0], std::string(f[1]))] = e;
    }
    return shipped;
}

bool ShippedFingerprints::changedSinceShipped(std::string_view table, const std::string& key, db::Date day,
                                              const std::function<Fingerprint()>& now) const {
    const auto it = entries_.find(entryName(table, key));
    // An entry counts only when it is from the record's own day, and now() is then called only
    // when the entry is not marked to ship.
    if (it != entries_.end() && it->second.day == day) return it->second.toShip || it->second.fingerprint != now();
    // Without a matching entry, a record exported before the file's day was compared by a later
    // export and stays out; one from that day or later goes again.
    return day >= day_;
}

void ShippedFingerprints::startExport(db::Date today) {
    // An export on a later day compared every record of the days before:
    // their entries have done their work.
    if (day_ != today) entries_.clear();
    day_ = today;
}

void ShippedFingerprints::shipped(std::string_view table, const std::string& key, Fingerprint fingerprint) {
    // The entry takes day_, so startExport must come first for it to carry today.
    entries_[entryName(table, key)] = {day_, fingerprint, false};
}

void ShippedFingerprints::leftOut(std::string_view table, const std::string& key, db::Date exported) {
    // Kept with its own export day and marked to ship, so changedSinceShipped returns true for it
    // without fingerprinting.
    entries_[entryName(table, key)] = {exported, 0, true};
}

void ShippedFingerprints::write(const std::string& dataFolder, db::FileSystem& files) const {
    // Entries come out in the map's sorted name order, and writeFileDurably replaces the whole
    // file.
    std::string text = "DAY\t" + day_.dtos() + "\n";
    for (const auto& [name, e] : entries_)
        text += name + '\t' + e.day.dtos() + '\t' + (e.toShip ? std::string(kToShip) : hex(e.fingerprint)) + '\n';
    writeFileDurably(db::joinPath(dataFolder, kShippedFileName), text, files);
}

}  // namespace vv::data
