// Expression evaluation over an in-memory table of 1,000,000 records of
// about 300 bytes: the cost of a filter and of an index key per record,
// without any file reading.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "db/code_page.h"
#include "db/expression.h"
#include "db/field_codec.h"

namespace {

using namespace vv::db;

// Records are viewed with numbers 1 to kRecords, one more than the loop index that places them in
// the buffer.
constexpr uint32_t kRecords = 1'000'000;

struct SyntheticTable {
    FieldList fields;
    // Starts at 1, so the first field's offset is 1 and byte 0 of each record is left blank. The
    // widths below add up to 299, which makes each record 300 bytes.
    uint32_t recordLength = 1;
    std::vector<unsigned char> data;

    SyntheticTable() {
        // Each field's offset is the record length so far, and that length then grows by the
        // field's width. The order of the add calls therefore fixes both the layout and the
        // positions used as fields[0] to fields[5] below.
        auto add = [&](const char* name, FieldType type, uint8_t width, uint8_t decimals = 0) {
            FieldDef f;
            f.name = name;
            f.type = type;
            f.width = width;
            f.decimals = decimals;
            f.offset = recordLength;
            recordLength += width;
            fields.push_back(f);
        };
        add("FILE_CODE", FieldType::Character, 10);
        add("C_LAST", FieldType::Character, 30);
        add("C_FIRST", FieldType::Character, 20);
        add("SALES_ID", FieldType::Character, 3);
        add("DATE", FieldType::Date, 8);
        add("AMOUNT", FieldType::Numeric, 12, 2);
        add("ADDRESS", FieldType::Character, 120);
        add("CITY", FieldType::Character, 40);
        add("NOTES", FieldType::Character, 56);
        // One flat buffer of 300,000,000 spaces. Fields that are never set (C_FIRST, ADDRESS,
        // CITY, NOTES and byte 0) stay blank in every record.
        data.assign(static_cast<std::size_t>(recordLength) * kRecords, ' ');

        // A fixed seed gives the same data on every run, so match counts can be compared between
        // runs. Reordering the random() calls in the loop changes which record gets which value.
        std::mt19937 random(12345);
        const char* const salesIds[] = {"ABC", "XYZ", "DEF", "AB ", "QRS", "ABD"};
        const char* const names[] = {"Smith", "Jones", "Miller", "Carter", "Nguyen", "Brown"};
        const Date first = Date::fromYmd(1995, 1, 1);
        for (uint32_t i = 0; i < kRecords; ++i) {
            unsigned char* r = data.data() + static_cast<std::size_t>(i) * recordLength;
            // FILE_CODE is the record's position plus 100000, e.g. "100000" for the first record
            // and "1099999" for the last.
            field_codec::setText(fields[0], r, std::to_string(100000 + i));
            field_codec::setText(fields[1], r, names[random() % 6]);
            field_codec::setText(fields[3], r, salesIds[random() % 6]);
            // Dates fall within 3,650 days from 1995-01-01.
            field_codec::setDate(fields[4], r, first.addDays(static_cast<int>(random() % 3650)));
            // Amounts run from 0.00 to 9999.99 in steps of one cent, so "amount > 5000" holds for
            // about half the records.
            field_codec::setNumber(fields[5], r, (random() % 1000000) / 100.0);
        }
    }
};

// Seconds per record, shown with an SI prefix ("40n" is 40 ns).
void perRecord(benchmark::State& state) {
    // kIsIterationInvariantRate multiplies the counter by the iteration count and divides by the
    // elapsed time, giving records per second. kInvert turns that into seconds per record.
    state.counters["per_record"] =
        benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A function-local static: the table is built once, on the first call. Every benchmark calls this
// before its timed loop, so building it is never measured.
const SyntheticTable& table() {
    static const SyntheticTable t;
    return t;
}

void BM_ExpressionFilter(benchmark::State& state) {
    const SyntheticTable& t = table();
    // The filter is compiled once, outside the loop, so only evaluation is timed.
    const Expression filter =
        Expression::compileFilter("dtos(date) >= '19990301' .and. sales_id = 'ABC'", t.fields, CodePage::windows1252());
    std::size_t matches = 0;
    for (auto _ : state) {
        // Reset on every pass, so the counter reported after the loop is the match count of one
        // full pass.
        matches = 0;
        for (uint32_t i = 0; i < kRecords; ++i) {
            // The view points into the shared buffer, so no record bytes are copied per record.
            const RecordView record{t.data.data() + static_cast<std::size_t>(i) * t.recordLength, i + 1, nullptr};
            matches += filter.evalLogical(record) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    perRecord(state);
}
BENCHMARK(BM_ExpressionFilter)->Unit(benchmark::kMillisecond);

void BM_ExpressionIndexKey(benchmark::State& state) {
    const SyntheticTable& t = table();
    // The same output string is passed on every call, which lets each key be written into the
    // buffer of the one before.
    const Expression key = Expression::compile("UPPER(C_LAST)+FILE_CODE", t.fields, CodePage::windows1252());
    std::string out;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kRecords; ++i) {
            const RecordView record{t.data.data() + static_cast<std::size_t>(i) * t.recordLength, i + 1, nullptr};
            key.evalTextInto(record, out);
            // Passing out.data() to DoNotOptimize keeps the key computation from being dropped
            // even though the key is never read.
            benchmark::DoNotOptimize(out.data());
        }
    }
    perRecord(state);
}
BENCHMARK(BM_ExpressionIndexKey)->Unit(benchmark::kMillisecond);

void BM_ExpressionNumericFilter(benchmark::State& state) {
    const SyntheticTable& t = table();
    const Expression filter =
        Expression::compileFilter("amount > 5000 .and. UPPER(c_last) = 'SM'", t.fields, CodePage::windows1252());
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (uint32_t i = 0; i < kRecords; ++i) {
            const RecordView record{t.data.data() + static_cast<std::size_t>(i) * t.recordLength, i + 1, nullptr};
            matches += filter.evalLogical(record) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    perRecord(state);
}
BENCHMARK(BM_ExpressionNumericFilter)->Unit(benchmark::kMillisecond);

}  // namespace
