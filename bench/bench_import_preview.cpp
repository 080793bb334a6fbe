// The list of changes an import shows before it replaces anything: an
// archive replacing ACCOUNT (2,000 accounts) and CONTACTS (5,000 contacts)
// compared with the data folder's encrypted tables, one in twenty records
// changed and a few added and removed. Target: within 1 s. Measured on the
// 2-core development machine: 160 to 340 ms (about 190 ms of CPU). The folders are
// generated once into $VV_BENCH_DIR (or /tmp/vv-bench)/preview and reused.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/catalogue.h"
#include "data/data_folder.h"
#include "data/import_preview.h"
#include "data/table_encryption_commands.h"
#include "db/table.h"

namespace {

using namespace vv;

constexpr int kAccounts = 2'000, kContacts = 5'000;

std::string benchFolder() {
    const char* env = std::getenv("VV_BENCH_DIR");
    return std::string(env ? env : "/tmp/vv-bench") + "/preview";
}

std::string numbered(std::string prefix, long long n) {
    prefix += std::to_string(n);
    return prefix;
}

// `shift` moves the range of codes (records added and removed); every
// `changeEvery`th record gets another name.
void fill(const std::string& folder, int shift, int changeEvery) {
    db::OpenOptions exclusive;
    exclusive.exclusive = true;
    auto accounts = db::Table::open(folder, "ACCOUNT.DBF", exclusive);
    for (int i = shift; i < kAccounts + shift; ++i) {
        accounts->append();
        accounts->setText("FILE_CODE", numbered("A", 100000 + i));
        const bool changed = changeEvery > 0 && i % changeEvery == 0;
        accounts->setText("ACCT_NAME", numbered(changed ? "Renamed Company " : "Company ", i));
        accounts->setText("ADDR1", numbered("", i) + " Harbour Street");
        accounts->setText("CITY", "Seattle");
        accounts->setText("SALES_ID", "JDU");
        accounts->setText("MEMO", "Prefers rooms on high floors; invoices go to the travel office.");
        accounts->post();
    }
    auto contacts = db::Table::open(folder, "CONTACTS.DBF", exclusive);
    for (int i = 0; i < kContacts; ++i) {
        contacts->append();
        contacts->setText("FILE_CODE", numbered("A", 100000 + i % kAccounts));
        contacts->setText("C_FIRST", numbered("Name", i));
        contacts->setText("C_LAST", changeEvery > 0 && i % changeEvery == 0 ? "Nowak" : "Kowalski");
        contacts->post();
    }
}

struct Folders {
    std::string data, staged;
};

const Folders& folders() {
    static const Folders f = [] {
        const std::string base = benchFolder();
        Folders made{base + "/data", base + "/staged"};
        if (!std::filesystem::exists(base + "/complete")) {
            std::filesystem::remove_all(base);
            data::createDataFolder(made.data, {});
            fill(made.data, 0, 0);
            data::encryptTables(made.data);
            std::filesystem::create_directories(made.staged);
            for (const char* t : {"ACCOUNT.DBF", "CONTACTS.DBF"}) data::createTable(made.staged, data::tableDef(t));
            fill(made.staged, 20, 20);
            data::encryptTables(made.staged);
            std::filesystem::create_directories(base + "/complete");
        }
        return made;
    }();
    return f;
}

void BM_PreviewAccountsAndContacts(benchmark::State& state) {
    const Folders& f = folders();
    for (auto _ : state) {
        const auto preview = data::previewChanges(f.data, f.staged, {"ACCOUNT.DBF", "CONTACTS.DBF"});
        if (preview.tables.size() != 2 || preview.tables[0].changed == 0) state.SkipWithError("no changes found");
        benchmark::DoNotOptimize(preview.tables[0].changed);
    }
    state.counters["records"] = kAccounts + kContacts;
}
BENCHMARK(BM_PreviewAccountsAndContacts)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
