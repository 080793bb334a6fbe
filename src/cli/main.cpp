// vekvoro-admin: the command-line face of the maintenance work. This file
// only parses and checks arguments and hands the work to the libraries.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/demo_folder.h"
#include "cli/exchange_commands.h"
#include "cli/report_command.h"
#include "cli/index_commands.h"
#include "data/data_folder.h"
#include "data/index_rebuild.h"
#include "data/key_update.h"
#include "data/system_tables.h"
#include "data/table_encryption_commands.h"
#include "data/trace_calendar.h"
#include "cli/record_writer.h"
#include "db/code_page.h"
#include "db/error.h"
#include "db/file_system.h"
#include "db/process_end.h"
#include "db/table.h"

namespace {

using namespace vv;

// The full command list, printed for --help, with no command and after every usage error,
// including the commands runCommand hands to the exchange, report and index handlers.
constexpr const char* kUsage =
    "usage: vekvoro-admin COMMAND ...\n"
    "  dump DIR TABLE [--filter EXPR] [--deleted] [--format csv|json] [--password PW]\n"
    "       [--tag TAG [--seek KEY[,KEY...]]]  in a tag's order; only the records of that key\n"
    "  count DIR TABLE [--filter EXPR] [--deleted] [--password PW]\n"
    "  info DIR TABLE\n"
    "  create-data DIR [--demo] every table of the system; --demo fills a sample hotel\n"
    "  reindex DIR [TABLE ...]  rebuild the index files (all tables, or those named)\n"
    "  check DIR                every tag of every table agrees with its table\n"
    "  update-keys DIR          give every call and trace without a key a new one\n"
    "  encrypt DIR | decrypt DIR  the account and contact tables\n"
    "  write-syspath PROGRAM_DIR DATA_DIR [LETTERS_DIR]\n"
    "  demo DIR                 a small folder with sales calls only\n"
    "  export DIR --to FOLDER [--all]  new (or all) calls, traces, tracking into FOLDER/VEKEXPORT.ZIP\n"
    "  import DIR ARCHIVE [--dry-run] [--replace-local-work]  lookup files from the full edition into DIR\n"
    "  import DIR --undo        put back the files the last import replaced\n"
    "  journal DIR              every export, import and undo of DIR\n"
    "  report calls DIR [--filter EXPR] [--address] --pdf FILE  the call report as PDF\n"
    "  report tracking DIR [--filter EXPR] --pdf FILE  the tracking report as PDF\n"
    "  calendar DIR [--filter EXPR] --ics FILE  the open traces as a calendar file (iCalendar) for any\n"
    "                           calendar program; --filter selects traces (an xBase expression on TRACES)\n";

using vv::data::kTablePassword;

// Progress goes to stderr, so stdout carries only results.
void progress(const std::string& message) { std::cerr << message << '\n'; }

// Thrown for bad arguments; runCommand prints its message followed by the usage and exits with 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Arguments after the command word: positional ones in order, and options by name; a flag is
// stored with an empty value, so has(), not get(), tells whether a flag is present.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // "--filter" -> value; flags -> ""

    bool has(const std::string& name) const { return options.count(name) != 0; }
    std::string get(const std::string& name, const std::string& fallback = {}) const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
};

// Scans argv from index 2, past the program and command names. Anything starting with -- must be
// in valued or flags or it throws; a valued option takes the next argument and throws if none is
// left. A repeated option keeps its last value, and single-dash text such as -x is kept as a
// positional.
Arguments parse(int argc, char** argv, const std::vector<std::string>& valued, const std::vector<std::string>& flags) {
    Arguments a;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0) {
            const bool takesValue = std::find(valued.begin(), valued.end(), arg) != valued.end();
            const bool isFlag = std::find(flags.begin(), flags.end(), arg) != flags.end();
            if (!takesValue && !isFlag) throw UsageError("unknown option " + arg);
            if (takesValue) {
                if (i + 1 >= argc) throw UsageError(arg + " needs a value");
                a.options[arg] = argv[++i];
            } else {
                a.options[arg] = "";
            }
        } else {
            a.positional.push_back(arg);
        }
    }
    return a;
}

// Needs exactly DIR and TABLE. Interrupted conversions are finished first, the table is opened
// read-only, and an encrypted table gets --password or the default table password.
std::unique_ptr<db::Table> openForReading(const Arguments& a) {
    if (a.positional.size() != 2) throw UsageError("expected DIR and TABLE");
    data::finishInterruptedConversions(a.positional[0]);
    db::OpenOptions options;
    options.readOnly = true;
    auto table = db::Table::open(a.positional[0], a.positional[1], options);
    if (table->isEncrypted()) table->enableEncryption(a.get("--password", kTablePassword));
    return table;
}

int dump(int argc, char** argv) {
    const auto a = parse(argc, argv, {"--filter", "--format", "--password", "--tag", "--seek"}, {"--deleted"});
    const std::string format = a.get("--format", "csv");
    if (format != "csv" && format != "json") throw UsageError("--format is csv or json");
    if (a.has("--seek") && !a.has("--tag")) throw UsageError("--seek needs --tag");
    // The deleted-record setting is made on the class before the table opens, and the same flag
    // adds the DELETED column to the output.
    db::Table::setShowDeleted(a.has("--deleted"));
    auto table = openForReading(a);
    // The tag is set before the filter and the key range, so the range applies to that tag's keys.
    if (a.has("--tag")) table->setIndexName(a.get("--tag"));
    if (a.has("--filter")) table->setFilter(a.get("--filter"));
    if (a.has("--seek")) {
        // Several values of a composite key are separated by commas.
        std::vector<std::string> values;
        const std::string keys = a.get("--seek");
        // Splits on every comma: "A,B" gives two values, text with no comma gives one, and a
        // trailing comma adds an empty last value.
        for (std::size_t start = 0;;) {
            const auto comma = keys.find(',', start);
            values.push_back(keys.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        table->setKeyRange(values);
    }
    cli::RecordWriter writer(std::cout, *table, format == "json" ? cli::DumpFormat::Json : cli::DumpFormat::Csv,
                             a.has("--deleted"));
    writer.begin();
    // Every record the table yields under its tag, filter and range is written between begin and
    // end.
    for (table->first(); !table->eof(); table->next()) writer.write(*table);
    writer.end();
    return 0;
}

// Same reading rules as dump without tag, seek or format; prints only the count of the filtered
// table.
int count(int argc, char** argv) {
    const auto a = parse(argc, argv, {"--filter", "--password"}, {"--deleted"});
    db::Table::setShowDeleted(a.has("--deleted"));
    auto table = openForReading(a);
    if (a.has("--filter")) table->setFilter(a.get("--filter"));
    std::cout << table->count() << '\n';
    return 0;
}

// Names the header version byte; any value not listed is reported as a generic dBase variant.
const char* versionName(unsigned char v) {
    switch (v) {
        case 0x03: return "dBase III / FoxPro, no memo";
        case 0x83: return "dBase III with memo";
        case 0xF5: return "FoxPro 2.x with memo";
        case 0x30: return "Visual FoxPro";
        case 0x31: return "Visual FoxPro, autoincrement";
        case 0x32: return "Visual FoxPro, varchar/varbinary";
        default: return "dBase variant";
    }
}

// Reads only the header and field list: no conversion is finished and no password is applied, and
// since no option is accepted, --password is refused as unknown.
int info(int argc, char** argv) {
    const auto a = parse(argc, argv, {}, {});
    if (a.positional.size() != 2) throw UsageError("expected DIR and TABLE");
    db::OpenOptions options;
    options.readOnly = true;
    auto t = db::Table::open(a.positional[0], a.positional[1], options);
    char version[16];
    // The version byte in hex, so 48 prints as 0x30.
    std::snprintf(version, sizeof version, "0x%02X", t->version());
    std::cout << "Table:       " << t->name() << '\n'
              << "Version:     " << version << " (" << versionName(t->version()) << ")\n"
              << "Code page:   " << t->codePage().number() << '\n'
              << "Records:     " << t->recordCount() << '\n'
              << "Record size: " << t->recordLength() << '\n'
              << "Last update: " << (t->lastUpdate().isEmpty() ? "-" : t->lastUpdate().iso()) << '\n'
              << "Encrypted:   " << (t->isEncrypted() ? "yes" : "no") << '\n'
              << "Memo file:   " << (t->hasMemoFile() ? "yes" : "no") << '\n'
              << "Fields:      " << t->fields().size() << '\n';
    int n = 0;
    for (const auto& f : t->fields()) {
        char line[96];
        // One line per field: a 1-based number, the name padded to 10, the type as its character,
        // then width and decimals.
        std::snprintf(line, sizeof line, "  %3d %-10s %c %3u %2u\n", ++n, f.name.c_str(), static_cast<char>(f.type),
                      f.width, f.decimals);
        std::cout << line;
    }
    return 0;
}

int demo(int argc, char** argv) {
    const auto a = parse(argc, argv, {}, {});
    if (a.positional.size() != 1) throw UsageError("expected DIR");
    cli::createDemoFolder(a.positional[0]);
    std::cout << "Created the demo data folder " << a.positional[0] << '\n';
    return 0;
}

// --demo also fills sample records, and only then are the counts printed; the letters folder is
// printed either way.
int createData(int argc, char** argv) {
    const auto a = parse(argc, argv, {}, {"--demo"});
    if (a.positional.size() != 1) throw UsageError("expected DIR");
    const std::string& dir = a.positional[0];
    const auto summary = data::createWorkingDataFolder(dir, a.has("--demo"), progress);
    if (a.has("--demo"))
        std::cout << summary.accounts << " accounts, " << summary.contacts << " contacts, " << summary.calls
                  << " sales calls\n";
    std::cout << "Letters: " << data::sampleLettersFolder(dir) << '\n';
    return 0;
}

// Finishes interrupted conversions, then gives keys to the calls and traces lacking one and
// reports both counts.
int updateKeys(int argc, char** argv) {
    const auto a = parse(argc, argv, {}, {});
    if (a.positional.size() != 1) throw UsageError("expected DIR");
    data::finishInterruptedConversions(a.positional[0]);
    const auto r = data::updateKeys(a.positional[0], progress);
    std::cout << r.salesCalls << " sales calls and " << r.traces << " traces got a key\n";
    return 0;
}

// One handler for encrypt and decrypt; the flag picks the direction and both print progress to
// stderr.
int encryption(int argc, char** argv, bool encrypt) {
    const auto a = parse(argc, argv, {}, {});
    if (a.positional.size() != 1) throw UsageError("expected DIR");
    if (encrypt)
        data::encryptTables(a.positional[0], progress);
    else
        data::decryptTables(a.positional[0], progress);
    return 0;
}

int writeSysPath(int argc, char** argv) {
    const auto a = parse(argc, argv, {}, {});
    if (a.positional.size() != 2 && a.positional.size() != 3) throw UsageError("expected PROGRAM_DIR DATA_DIR");
    // With no LETTERS_DIR an empty string is passed.
    data::writeSysPath(a.positional[0], a.positional[1], a.positional.size() == 3 ? a.positional[2] : std::string());
    return 0;
}

int calendar(int argc, char** argv) {
    const auto a = parse(argc, argv, {"--filter", "--ics"}, {});
    if (a.positional.size() != 1) throw UsageError("expected DIR");
    if (!a.has("--ics")) throw UsageError("--ics FILE is needed");
    const std::string& dir = a.positional[0];
    // The data folder is checked before any conversion is finished, so a mistyped DIR exits 1
    // without touching anything.
    if (!db::FileSystem::local().isFolder(dir)) {
        std::cerr << "vekvoro-admin: " << dir << ": there is no such data folder\n";
        return 1;
    }
    data::finishInterruptedConversions(dir);
    data::TraceCalendarCount written;
    try {
        // A filter the expression engine rejects is reported with the filter text and exit 1, and
        // nothing is written.
        written = data::saveTraceCalendar(dir, a.get("--filter"), a.get("--ics"));
    } catch (const db::ExpressionError& e) {
        std::cerr << "vekvoro-admin: the filter \"" << a.get("--filter") << "\" cannot be used: " << e.what()
                  << "\nNothing was written.\n";
        return 1;
    }
    // The summary goes to stderr in singular or plural, and open traces without a trace date are
    // reported as left out.
    std::cerr << "Wrote " << written.events << (written.events == 1 ? " follow-up to " : " follow-ups to ")
              << a.get("--ics") << '\n';
    if (written.undated > 0) std::cerr << written.undated << " open traces without a trace date were left out\n";
    return 0;
}

// What the user can do about an engine error of each kind, when there is
// something to do; the engine's message already names the table.
std::string adviceFor(db::ErrorKind kind) {
    // An unlisted kind gives an empty string, so only the engine's message is printed.
    switch (kind) {
        case db::ErrorKind::IndexDamaged: return "vekvoro-admin: rebuild the indexes with: vekvoro-admin reindex DIR\n";
        case db::ErrorKind::LockConflict:
        case db::ErrorKind::ExclusiveConflict:
            return "vekvoro-admin: another user has the table; try again when they are done\n";
        case db::ErrorKind::WrongPassword: return "vekvoro-admin: the table password was not accepted\n";
        default: return {};
    }
}

// No command prints the usage to stderr and exits 2; --help or -h prints it to stdout and exits 0.
int runCommand(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    try {
        // The commands handled here are tried first, then the exchange, report and index groups; a
        // word none of them takes is a usage error.
        if (command == "dump") return dump(argc, argv);
        if (command == "count") return count(argc, argv);
        if (command == "info") return info(argc, argv);
        if (command == "demo") return demo(argc, argv);
        if (command == "create-data") return createData(argc, argv);
        if (command == "update-keys") return updateKeys(argc, argv);
        if (command == "encrypt") return encryption(argc, argv, true);
        if (command == "decrypt") return encryption(argc, argv, false);
        if (command == "write-syspath") return writeSysPath(argc, argv);
        if (command == "calendar") return calendar(argc, argv);
        if (cli::isExchangeCommand(argv[1])) return cli::runExchangeCommand(argc, argv);
        if (cli::isReportCommand(argv[1])) return cli::runReportCommand(argc, argv);
        if (cli::isIndexCommand(argv[1])) return cli::runIndexCommand(argc, argv);
        throw UsageError("unknown command " + command);
    } catch (const UsageError& e) {
        std::cerr << "vekvoro-admin: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const db::ExpressionError& e) {
        std::cerr << "vekvoro-admin: " << e.what() << '\n';
        return 1;
    } catch (const db::Error& e) {
        std::cerr << "vekvoro-admin: " << e.what() << '\n' << adviceFor(e.kind());
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "vekvoro-admin: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace

// The exit code of runCommand is passed through db::endProcess as main's return.
int main(int argc, char** argv) { return vv::db::endProcess(runCommand(argc, argv)); }
