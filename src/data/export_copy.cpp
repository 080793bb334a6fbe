// The copying half of the export: chosen source records into the outbox.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue.h"
#include "data/export_run.h"
#include "data/export_steps.h"
#include "data/shipped_fingerprints.h"
#include "data/paths.h"
#include "db/error.h"
#include "db/table.h"

namespace vv::data {
namespace {

struct ExportPair {
    const char* source;
    const char* target;
    const char* message;
    int ExportCounts::*counter;
    const char* newestFirstBy;  // date field the copies go out by, newest first; null: record order
};

constexpr ExportPair kPairs[] = {
    {"SALECALL.DBF", "EXPCALLS.DBF", "Exporting Calls...", &ExportCounts::calls, "DATE"},
    {"TRACES.DBF", "EXPTRACE.DBF", "Exporting Traces...", &ExportCounts::traces, nullptr},
    {"SALES.DBF", "EXPSALES.DBF", "Exporting Tracking...", &ExportCounts::tracking, nullptr},
};

// How a field travels: dates as dates, numbers as numbers (whole ones
// rounded), everything else (memos included) as text.
enum class CopyAs { Text, Date, Whole, Number };

struct FieldCopy {
    int from = 0;
    int to = 0;
    CopyAs as = CopyAs::Text;
    std::string name;
};

std::vector<FieldCopy> copyPlan(const TableDef& target, const db::Table& source, const db::Table& exportTable) {
    std::vector<FieldCopy> plan;
    for (const auto& f : target.fields) {
        FieldCopy c;
        c.name = f.name;
        c.from = source.fieldIndex(f.name);
        c.to = exportTable.fieldIndex(f.name);
        if (c.from < 0) throw db::Error(db::ErrorKind::FieldNotFound, source.name() + " has no field " + f.name);
        if (c.to < 0) throw db::Error(db::ErrorKind::FieldNotFound, exportTable.name() + " has no field " + f.name);
        const db::FieldDef& stored = exportTable.fields()[static_cast<std::size_t>(c.to)];
        switch (stored.type) {
            case db::FieldType::Date: c.as = CopyAs::Date; break;
            case db::FieldType::Numeric:
            case db::FieldType::Float:
            case db::FieldType::Integer:
            case db::FieldType::Double:
            case db::FieldType::Currency: c.as = stored.decimals == 0 ? CopyAs::Whole : CopyAs::Number; break;
            default: c.as = CopyAs::Text; break;
        }
        plan.push_back(std::move(c));
    }
    return plan;
}

// A record's exported values, read under its lock and kept until the copy
// is appended: per field a blank mark, or the value (text with its length,
// a date's day number, a number's double).
class PackedValues {
public:
    void read(const db::Table& source, const std::vector<FieldCopy>& plan) {
        bytes_.clear();
        for (const auto& c : plan) {
            if (source.isBlank(c.from)) {
                bytes_ += '\0';
                continue;
            }
            bytes_ += '\1';
            switch (c.as) {
                case CopyAs::Text: {
                    const std::string text = source.getText(c.from);
                    put(static_cast<uint32_t>(text.size()));
                    bytes_ += text;
                    break;
                }
                case CopyAs::Date: put(source.getDate(c.from).julian()); break;
                case CopyAs::Whole:
                case CopyAs::Number: put(source.getNumber(c.from)); break;
            }
        }
    }

    // The new record starts blank, so blank fields need no write and stay
    // blank rather than turning into 0.
    void write(db::Table& target, const std::vector<FieldCopy>& plan) const {
        std::size_t at = 0;
        for (const auto& c : plan) {
            if (bytes_[at++] == '\0') continue;
            switch (c.as) {
                case CopyAs::Text: {
                    const auto size = take<uint32_t>(at);
                    target.setText(c.to, std::string_view(bytes_).substr(at, size));
                    at += size;
                    break;
                }
                case CopyAs::Date: target.setDate(c.name, db::Date::fromJulian(take<int32_t>(at))); break;
                case CopyAs::Whole: target.setInt(c.name, std::llround(take<double>(at))); break;
                case CopyAs::Number: target.setNumber(c.name, take<double>(at)); break;
            }
        }
    }

private:
    template <typename T>
    void put(T value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    template <typename T>
    T take(std::size_t& at) const {
        T value;
        std::memcpy(&value, bytes_.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }

    std::string bytes_;
};

// Moving to a record near the current one steps there through the table's
// read-ahead window; a jump re-reads the window, which for every record of
// a long run costs far more than the copying itself.
constexpr uint32_t kStepRange = 1024;

void moveTo(db::Table& t, uint32_t target) {
    const uint32_t from = t.recno();
    const uint32_t distance = from > target ? from - target : target - from;
    if (from != 0 && !t.eof() && !t.bof() && distance <= kStepRange) {
        while (!t.eof() && t.recno() < target) t.next();
        while (!t.bof() && t.recno() > target) t.prior();
        if (!t.eof() && !t.bof() && t.recno() == target) return;
    }
    t.go(target);
}

// The records the export takes, in record order; for a record whose
// MODIFIED equals its EXPORTED (its stamps cannot tell whether it changed
// after that day's export) the fingerprint shipped last decides.
std::vector<uint32_t> chosenRecords(db::Table& source, std::string_view sourceName, ExportChoice choice,
                                    const ShippedFingerprints& shipped, const std::vector<int>& fingerprinted) {
    const int modified = source.fieldIndex("MODIFIED");
    const int exported = source.fieldIndex("EXPORTED");
    if (modified < 0 || exported < 0)
        throw db::Error(db::ErrorKind::FieldNotFound, source.name() + " lacks the export stamps");
    const int key = source.fieldIndex("KEY");
    std::vector<uint32_t> chosen;
    for (source.first(); !source.eof(); source.next()) {
        const db::Date m = source.getDate(modified);
        const db::Date e = source.getDate(exported);
        if (chosenForExport(m, e, choice) ||
            (!m.isEmpty() && m == e && shipped.changedSinceShipped(sourceName, shippedKeyOf(source, key), e, [&] {
                // Unreadable: chosen, so the copy names what is wrong.
                try {
                    return fingerprintOf(source, fingerprinted);
                } catch (const db::Error&) {
                    return Fingerprint{0};
                }
            })))
            chosen.push_back(source.recno());
    }
    return chosen;
}

void checkpoint(const ExportHooks& hooks, std::string_view step) {
    if (hooks.checkpoint) hooks.checkpoint(step);
}

// A chosen record read for copying, in record order.
struct ReadRecord {
    uint32_t recno = 0;
    db::Date orderDate;
    PackedValues values;
    std::string key;
    Fingerprint fingerprint = 0;
};

// The source's fields that go into the export table but EXPORTED: the
// export's own stamp changes no fingerprint.
std::vector<int> fingerprintedFields(const db::Table& source, const TableDef& target) {
    std::vector<int> fields;
    for (const auto& f : target.fields) {
        if (f.name == "EXPORTED") continue;
        const int i = source.fieldIndex(f.name);
        if (i < 0) throw db::Error(db::ErrorKind::FieldNotFound, source.name() + " has no field " + f.name);
        fields.push_back(i);
    }
    return fields;
}

std::string describeRecord(const db::Table& source, uint32_t recno) {
    std::string what = source.name() + " record " + std::to_string(recno);
    const int code = source.fieldIndex("FILE_CODE");
    if (code >= 0 && !source.isBlank(code)) {
        std::string text = source.getText(code);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        what += " (" + text + ")";
    }
    return what;
}

}  // namespace

db::OpenOptions through(db::FileSystem& files, bool exclusive, bool readOnly) {
    db::OpenOptions options;
    options.exclusive = exclusive;
    options.readOnly = readOnly;
    options.fileSystem = &files;
    return options;
}

bool chosenForExport(db::Date modified, db::Date exported, ExportChoice choice) {
    if (choice == ExportChoice::All) return true;
    // The empty date is julian day 0, below every real date.
    return !modified.isEmpty() && modified > exported;
}

int copyRecords(db::Table& from, db::Table& to, std::vector<std::string>& problems) {
    const auto plan = copyPlan(tableDef(to.name()), from, to);
    PackedValues values;
    int copied = 0;
    for (from.first(); !from.eof(); from.next()) {
        try {
            values.read(from, plan);
        } catch (const db::Error& e) {
            problems.push_back(describeRecord(from, from.recno()) + " cannot be read: " + e.what());
            continue;
        }
        to.append();
        try {
            values.write(to, plan);
            to.post();
            ++copied;
        } catch (const db::Error& e) {
            to.cancel();
            problems.push_back(describeRecord(from, from.recno()) + " cannot be copied: " + e.what());
        }
    }
    return copied;
}

std::vector<StagedTable> stageChosenRecords(const std::string& dataFolder, const std::string& stagingFolder,
                                            ExportChoice choice, const ShippedFingerprints& shipped,
                                            db::FileSystem& files, const ExportHooks& hooks, ExportResult& result) {
    std::vector<StagedTable> staged;
    for (const auto& pair : kPairs) {
        if (hooks.progress) hooks.progress(pair.message);
        auto source = db::Table::open(dataFolder, pair.source, through(files));
        auto target = db::Table::open(stagingFolder, pair.target, through(files, true));
        const auto plan = copyPlan(tableDef(pair.target), *source, *target);
        const int orderBy = pair.newestFirstBy ? source->fieldIndex(pair.newestFirstBy) : -1;
        const auto fields = fingerprintedFields(*source, tableDef(pair.target));
        const int key = source->fieldIndex("KEY");
        const int modified = source->fieldIndex("MODIFIED");
        const int exported = source->fieldIndex("EXPORTED");
        StagedTable table;
        table.source = pair.source;
        // A record left out stays chosen: by its stamps, or, where they are
        // equal, by its entry in SHIPPED.TXT.
        const auto leaveOut = [&](uint32_t recno, const std::string& why) {
            moveTo(*source, recno);
            ++result.counts.skipped;
            result.notes.push_back(describeRecord(*source, recno) + " was not exported: " + why);
            const db::Date e = source->getDate(exported);
            if (!e.isEmpty() && source->getDate(modified) == e)
                table.leftOut.push_back({shippedKeyOf(*source, key), e});
        };

        // Read in the file's own order, which keeps the reads sequential;
        // the order the copies go out in is settled afterwards.
        std::vector<ReadRecord> read;
        for (const uint32_t recno : chosenRecords(*source, pair.source, choice, shipped, fields)) {
            moveTo(*source, recno);
            ReadRecord r;
            r.recno = recno;
            r.orderDate = orderBy >= 0 ? source->getDate(orderBy) : db::Date();
            try {
                r.values.read(*source, plan);
                r.key = shippedKeyOf(*source, key);
                r.fingerprint = fingerprintOf(*source, fields);
            } catch (const db::Error& e) {
                leaveOut(recno, e.what());
                continue;
            }
            read.push_back(std::move(r));
        }
        if (orderBy >= 0)
            std::stable_sort(read.begin(), read.end(),
                             [](const ReadRecord& a, const ReadRecord& b) { return a.orderDate > b.orderDate; });

        for (const ReadRecord& r : read) {
            checkpoint(hooks, "copy");
            // The staged table is this run's own: a failure here is the
            // value, never a lock. The record is left out and stays chosen.
            target->append();
            try {
                r.values.write(*target, plan);
                target->post();
            } catch (const db::Error& e) {
                target->cancel();
                leaveOut(r.recno, e.what());
                continue;
            }
            table.copied.push_back({r.recno, r.key, r.fingerprint});
            ++(result.counts.*pair.counter);
        }
        target->close();
        source->close();
        staged.push_back(std::move(table));
    }
    return staged;
}

void markExported(const std::string& dataFolder, const std::vector<StagedTable>& staged, db::Date today,
                  db::FileSystem& files, const ExportHooks& hooks, ExportResult& result) {
    for (const StagedTable& table : staged) {
        if (table.copied.empty()) continue;
        auto source = db::Table::open(dataFolder, table.source, through(files));
        const ExportPair& pair = *std::find_if(std::begin(kPairs), std::end(kPairs), [&](const ExportPair& p) {
            return std::string_view(p.source) == table.source;
        });
        const auto fields = fingerprintedFields(*source, tableDef(pair.target));
        // Marked in record order; a record changed since it was copied, or
        // one the user gives up on, stays chosen and goes again next time.
        std::vector<CopiedRecord> order = table.copied;
        std::sort(order.begin(), order.end(),
                  [](const CopiedRecord& a, const CopiedRecord& b) { return a.recno < b.recno; });
        for (const CopiedRecord& c : order) {
            checkpoint(hooks, "mark");
            moveTo(*source, c.recno);
            bool locked = false;
            for (;;) {
                try {
                    source->edit();
                    locked = true;
                    break;
                } catch (const db::Error& e) {
                    try {
                        source->cancel();
                    } catch (const db::Error&) {
                        // Already browsing.
                    }
                    if (e.kind() != db::ErrorKind::LockConflict || !hooks.askRetry || !hooks.askRetry(e)) break;
                }
            }
            if (!locked) {
                ++result.counts.again;
                continue;
            }
            if (fingerprintOf(*source, fields) != c.fingerprint) {
                source->cancel();
                ++result.counts.again;
                continue;
            }
            source->setDate("EXPORTED", today);
            source->post();
        }
        source->close();
    }
}

}  // namespace vv::data
