// SHIPPED.TXT in the data folder: what each record looked like when the
// export last shipped it, so that a change made on the day of an export is
// shipped by the next "Export New". The stamps alone cannot tell: a record
// exported at noon and edited in the afternoon has MODIFIED = EXPORTED =
// today, and the full edition's tables leave no room for a time. The file is
// this program's own (the full edition never reads it, an archive may not
// name it) and is written durably; see src/data/doc/exchange.md.
//
// Only a record whose MODIFIED equals its EXPORTED (day X) is in question:
// one changed on a later day has a later MODIFIED. It goes again when
//  - the file has an entry for its KEY from day X and the record's
//    fingerprint differs (or the entry says it is still to be shipped), or
//  - there is none and X is not before the file's day: no export after day
//    X compared the record, so it may have changed since it was shipped.
// A record sent twice is harmless (the full edition matches by KEY); the
// rule errs that way.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "db/date.h"
#include "db/file_system.h"

namespace vv::db {
class Table;
}

namespace vv::data {

inline constexpr const char* kShippedFileName = "SHIPPED.TXT";

using Fingerprint = uint64_t;

// The fingerprint of the current record's values in `fields` (stored bytes,
// a memo's text), the same on every platform and in every build.
Fingerprint fingerprintOf(const db::Table& table, const std::vector<int>& fields);

// The name a record goes by in the file: its KEY, trimmed, or "#" and its
// record number when the KEY is blank.
std::string shippedKeyOf(const db::Table& table, int keyField);

class ShippedFingerprints {
public:
    // The data folder's file; without one (or with an unreadable one) the
    // day is `lastExport` and there are no entries.
    static ShippedFingerprints read(const std::string& dataFolder, db::Date lastExport,
                                    db::FileSystem& files = db::FileSystem::local());

    // Whether a record of `table` whose MODIFIED and EXPORTED are both `day`
    // goes again (rule above); `now` gives its fingerprint when needed.
    bool changedSinceShipped(std::string_view table, const std::string& key, db::Date day,
                             const std::function<Fingerprint()>& now) const;

    // What the next file holds after an export on `today` that placed its
    // archive: the entries of today's earlier exports, then those of this one.
    void startExport(db::Date today);
    void shipped(std::string_view table, const std::string& key, Fingerprint fingerprint);
    // A record chosen but left out (its values do not fit): it stays chosen.
    void leftOut(std::string_view table, const std::string& key, db::Date exported);

    // Replaces the data folder's file, durably.
    void write(const std::string& dataFolder, db::FileSystem& files = db::FileSystem::local()) const;

    db::Date day() const { return day_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        db::Date day;
        Fingerprint fingerprint = 0;
        bool toShip = false;
    };
    static std::string entryName(std::string_view table, const std::string& key);

    db::Date day_;
    std::map<std::string, Entry> entries_;  // by table name, tab, key
};

}  // namespace vv::data
