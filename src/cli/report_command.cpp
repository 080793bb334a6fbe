/*
 * Runs the "report" and "labels" subcommands of the admin tool. runReportCommand sends "labels"
 * straight to its handler and picks a report handler by the kind in the third argument. Each
 * handler parses its own options into an Options map, checks the data folder and output file,
 * builds a report and renders it to PDF, or to CSV for the scorecard. Argument problems go through
 * usage, which prints to stderr and returns 2. Without VV_HAVE_REPORTS every handler prints that
 * reports are unavailable and returns 1.
 */
#include "cli/report_command.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef VV_HAVE_REPORTS
#include <QGuiApplication>

#include "calls/call_filter.h"
#include "cli/command_date.h"
#include "calls/call_report.h"
#include "data/data_folder.h"
#include "db/date.h"
#include "db/table.h"
#include "shared/report_renderer.h"
#include "traces/trace_filter.h"
#include "traces/trace_report.h"
#include "shared/address_labels.h"
#include "tracking/account_scorecard.h"
#include "tracking/scorecard_columns.h"
#include "tracking/scorecard_report.h"
#include "tracking/tracking_report.h"
#endif

namespace vv::cli {
namespace {

// Printed after every argument problem, whichever command failed, so it lists every report kind
// and the labels command together.
constexpr const char* kUsage =
    "usage: vekvoro-admin report calls DIR [--filter EXPR] [--address] --pdf FILE\n"
    "         [--from DATE] [--to DATE] [--file-code CODE] [--acct-name TEXT] [--last-name TEXT]\n"
    "         [--sales-id ID] [--call-type TYPE] [--addr1 TEXT] [--addr2 TEXT] [--city TEXT] [--segment SEG]\n"
    "         [--user-code1 CODE] ... [--user-code5 CODE]\n"
    "  The calls in date order, newest first. The criteria options select as the call filter\n"
    "  dialog does and give the report its heading lines; --filter adds an xBase expression.\n"
    "       vekvoro-admin report tracking DIR [--filter EXPR] --pdf FILE\n"
    "  The tracking records in date order, with their total rooms and revenue.\n"
    "       vekvoro-admin report traces DIR [--filter EXPR] --pdf FILE\n"
    "  The traces in trace date order, with their notes.\n"
    "       vekvoro-admin report scorecard DIR [--filter EXPR] [--as-of DATE] --pdf FILE|--csv FILE\n"
    "  Each account's room production this year against the same days last year, with its last\n"
    "  call, next open trace and flags; --filter selects accounts (an xBase expression on ACCOUNT).\n"
    "       vekvoro-admin labels DIR calls|traces [--filter EXPR] [--paper letter|a4] --pdf FILE\n"
    "  Address labels, 3 x 10 a page, one per contact of the calls or traces the filter selects.\n"
    "  A DATE is YYYY-MM-DD (as date +%F writes it), YYYYMMDD, MM/DD/YY or MM/DD/YYYY.\n";

// Returns exit status 2 so that handlers can simply return usage(...); e.g. "report calls" with no
// folder prints "vekvoro-admin: expected DIR" followed by kUsage.
int usage(const std::string& problem) {
    std::cerr << "vekvoro-admin: " << problem << '\n' << kUsage;
    return 2;
}

// "--name value" pairs and flags after "report KIND".
struct Options {
    // Arguments that do not start with "--"; every handler insists on exactly one, the data
    // folder.
    std::vector<std::string> positional;
    // Option name to value; flags are stored with an empty value, so presence must be tested with
    // has, not by the value; a repeated option keeps its last value.
    std::map<std::string, std::string> values;
    bool has(const std::string& name) const { return values.count(name) != 0; }
    std::string get(const std::string& name) const {
        auto it = values.find(name);
        // A missing option reads as an empty string, so an absent --filter becomes an empty
        // filter.
        return it == values.end() ? std::string() : it->second;
    }
};

// Unused when the reports are not built.
[[maybe_unused]] bool parse(int argc, char** argv, const std::vector<std::string>& valued,
                            const std::vector<std::string>& flags, Options& out, std::string& problem) {
    // Index 3 skips the program name, "report" and the kind; e.g. "vekvoro-admin report calls
    // /data --pdf out.pdf" yields positional {"/data"} and values {"--pdf": "out.pdf"}.
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tests for a "--" prefix; anything else, including a single-dash word, counts as
        // positional.
        if (arg.rfind("--", 0) != 0) {
            out.positional.push_back(arg);
        } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
            out.values[arg] = "";
        } else if (std::find(valued.begin(), valued.end(), arg) != valued.end()) {
            // A valued option given as the last argument is refused rather than reading past argv.
            if (i + 1 >= argc) {
                problem = arg + " needs a value";
                return false;
            }
            // The pre-increment consumes the value, so a value that itself starts with "--" is
            // still taken as the value.
            out.values[arg] = argv[++i];
        } else {
            // Parsing stops at the first unrecognised option and reports it by name.
            problem = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

#ifdef VV_HAVE_REPORTS

// Painting text needs a GUI application; without a display it draws offscreen.
std::unique_ptr<QGuiApplication> guiApplication() {
    // When a Qt application already exists it is reused and the returned pointer is null, which
    // callers only hold to keep the object alive.
    if (QCoreApplication::instance()) return nullptr;
    // The offscreen platform is forced only when no platform is chosen and neither an X11 nor a
    // Wayland display is set, so runs without a display can still paint.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they are static and outlive the
    // object.
    static int argc = 1;
    static char name[] = "vekvoro-admin";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// The LOCNAM field of the first LOCINFO.DBF record, read-only; empty when the table has no
// records.
std::string hotelName(const std::string& dir) {
    db::OpenOptions readOnly;
    readOnly.readOnly = true;
    auto locinfo = db::Table::open(dir, "LOCINFO.DBF", readOnly);
    locinfo->first();
    return locinfo->eof() ? std::string() : locinfo->getText("LOCNAM");
}

int callsReport(int argc, char** argv) {
    // Each criterion option fills one field of the call filter entries; together with --filter and
    // --pdf they take values, and --address is the only flag.
    const std::vector<std::string> criteria{"--from",       "--to",         "--file-code",  "--acct-name",
                                            "--last-name",  "--sales-id",   "--call-type",  "--addr1",
                                            "--addr2",      "--city",       "--segment",    "--user-code1",
                                            "--user-code2", "--user-code3", "--user-code4", "--user-code5"};
    std::vector<std::string> valued = criteria;
    valued.insert(valued.end(), {"--filter", "--pdf"});
    Options o;
    std::string problem;
    if (!parse(argc, argv, valued, {"--address"}, o, problem)) return usage(problem);
    if (o.positional.size() != 1) return usage("expected DIR");
    data::finishInterruptedConversions(o.positional[0]);
    if (!o.has("--pdf")) return usage("--pdf FILE is needed");

    calls::CallFilterEntries e;
    // Parses --from into e.begin and --to into e.end in one loop; a date commandDate refuses stops
    // the command with the message from commandDateRefused.
    for (const auto& [option, date] : {std::pair{"--from", &e.begin}, std::pair{"--to", &e.end}}) {
        if (!o.has(option)) continue;
        const std::optional<db::Date> d = commandDate(o.get(option));
        if (!d) return usage(commandDateRefused(option, o.get(option)));
        *date = *d;
    }
    // The dialog's entries are upper case; so are these.
    auto text = [&](const char* option) { return QString::fromStdString(o.get(option)).toUpper(); };
    e.fileCode = text("--file-code");
    e.acctName = text("--acct-name");
    e.lastName = text("--last-name");
    e.salesId = text("--sales-id");
    e.callType = text("--call-type");
    e.addr1 = text("--addr1");
    e.addr2 = text("--addr2");
    e.city = text("--city");
    e.segment = text("--segment");
    // --user-code1 to --user-code5 go into userCodes[0] to userCodes[4].
    for (int n = 1; n <= 5; ++n)
        e.userCodes[static_cast<std::size_t>(n - 1)] = text(("--user-code" + std::to_string(n)).c_str());
    shared::UserFieldCaptions captions;
    // Captions keyed 1 to 5 with generic names, passed with the entries to buildCallFilter, which
    // returns both the filter expression and the heading lines.
    for (int n = 1; n <= 5; ++n) captions[n] = "User Field " + std::to_string(n);
    const shared::FilterResult built = calls::buildCallFilter(e, captions);

    // Held until the handler returns, because rendering below needs the application to exist.
    const auto app = guiApplication();
    calls::CallReportSetup setup;
    setup.folder = o.positional[0];
    setup.filter = built.expression;
    if (o.has("--filter")) {
        const std::string extra = o.get("--filter");
        // Criteria and --filter are both applied: criteria A and filter B give "(A) .and. (B)";
        // with no criteria the filter stands alone.
        setup.filter = setup.filter.empty() ? extra : "(" + setup.filter + ") .and. (" + extra + ")";
    }
    setup.hotelName = QString::fromStdString(hotelName(setup.folder));
    setup.headings = built.headerLines;
    setup.address = o.has("--address");
    const QString pdf = QString::fromStdString(o.get("--pdf"));
    shared::renderReportToPdf(calls::callReport(setup), pdf);
    // The confirmation goes to stderr, like every message here.
    std::cerr << "Wrote " << o.get("--pdf") << '\n';
    return 0;
}

int trackingReport(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!parse(argc, argv, {"--filter", "--pdf"}, {}, o, problem)) return usage(problem);
    if (o.positional.size() != 1) return usage("expected DIR");
    data::finishInterruptedConversions(o.positional[0]);
    if (!o.has("--pdf")) return usage("--pdf FILE is needed");
    const auto app = guiApplication();
    // Passes "DATE" and the filter to trackingReport; the usage text describes this report as
    // being in date order.
    const shared::Report report = tracking::trackingReport(o.positional[0], "DATE", o.get("--filter"));
    shared::renderReportToPdf(report, QString::fromStdString(o.get("--pdf")));
    std::cerr << "Wrote " << o.get("--pdf") << '\n';
    return 0;
}

int tracesReport(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!parse(argc, argv, {"--filter", "--pdf"}, {}, o, problem)) return usage(problem);
    if (o.positional.size() != 1) return usage("expected DIR");
    data::finishInterruptedConversions(o.positional[0]);
    if (!o.has("--pdf")) return usage("--pdf FILE is needed");
    const auto app = guiApplication();
    traces::TraceReportSetup setup;
    setup.folder = o.positional[0];
    // Unlike the calls report there are no criteria options, so --filter is the whole selection
    // and the headings are fixed.
    setup.filter = o.get("--filter");
    setup.hotelName = QString::fromStdString(hotelName(setup.folder));
    setup.headings = traces::allTracesHeadings();
    shared::renderReportToPdf(traces::traceReport(setup), QString::fromStdString(o.get("--pdf")));
    std::cerr << "Wrote " << o.get("--pdf") << '\n';
    return 0;
}

int scorecard(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!parse(argc, argv, {"--filter", "--as-of", "--pdf", "--csv"}, {}, o, problem)) return usage(problem);
    if (o.positional.size() != 1) return usage("expected DIR");
    data::finishInterruptedConversions(o.positional[0]);
    // Equal presence means both or neither were given; exactly one output is required.
    if (o.has("--pdf") == o.has("--csv")) return usage("one of --pdf FILE and --csv FILE is needed");
    tracking::ScorecardSettings settings;
    // Without --as-of the settings' own default date is used.
    if (o.has("--as-of")) {
        const auto asOf = commandDate(o.get("--as-of"));
        if (!asOf) return usage(commandDateRefused("--as-of", o.get("--as-of")));
        settings.asOf = *asOf;
    }
    const auto card = tracking::buildScorecard(o.positional[0], settings, o.get("--filter"));
    // The CSV branch returns before guiApplication is called, so it needs no GUI.
    if (o.has("--csv")) {
        tracking::saveScorecardCsv(card, o.get("--csv"));
        std::cerr << "Wrote " << o.get("--csv") << '\n';
        return 0;
    }
    const auto app = guiApplication();
    // The heading line names the accounts filter only when one was given.
    const QString selection =
        o.has("--filter") ? QStringLiteral("Accounts: ") + QString::fromStdString(o.get("--filter")) : QString();
    shared::renderReportToPdf(
        tracking::scorecardReport(card, QString::fromStdString(hotelName(o.positional[0])), selection),
        QString::fromStdString(o.get("--pdf")));
    std::cerr << "Wrote " << o.get("--pdf") << '\n';
    return 0;
}

// "labels DIR calls|traces ...": the options start after the kind, as for reports.
int labels(int argc, char** argv) {
    // argv[3] must exist before it is read as the kind.
    if (argc < 4) return usage("expected DIR and calls or traces");
    const std::string kind = argv[3];
    if (kind != "calls" && kind != "traces") return usage("labels are made of calls or traces, not " + kind);
    Options o;
    std::string problem;
    // Shifting by one makes parse's index 3 land on argv[4], the first argument after "labels DIR
    // kind"; e.g. "labels /d calls --pdf x.pdf" parses just "--pdf x.pdf".
    if (!parse(argc - 1, argv + 1, {"--filter", "--paper", "--pdf"}, {}, o, problem)) return usage(problem);
    if (!o.has("--pdf")) return usage("--pdf FILE is needed");
    shared::LabelSheet sheet;
    const std::string paper = o.get("--paper");
    // "a4" or "A4" selects A4; empty or "letter" keeps the sheet's default paper; anything else is
    // refused.
    if (paper == "a4" || paper == "A4")
        sheet.paper = QPageSize::A4;
    else if (!paper.empty() && paper != "letter")
        return usage("--paper is letter or a4");
    // argv[2] is the data folder; the table is chosen by the kind.
    auto table = db::Table::open(argv[2], kind == "calls" ? "SALECALL.DBF" : "TRACES.DBF");
    table->setIndexName("LASTNAME");  // both tables have it: labels by last name
    table->setFilter(o.get("--filter"));
    // Labels are collected before the GUI application exists; only rendering happens after it.
    const auto found = shared::collectLabels(*table);
    const auto app = guiApplication();
    shared::renderLabelsToPdf(found, sheet, QString::fromStdString(o.get("--pdf")));
    std::cerr << "Wrote " << found.size() << " labels to " << o.get("--pdf") << '\n';
    return 0;
}

#else

// Every command lands here in such a build, and exits with status 1, not the usage status 2.
int callsReport(int, char**) {
    std::cerr << "vekvoro-admin: reports are not available in this build (it was made without the GUI libraries)\n";
    return 1;
}

int trackingReport(int argc, char** argv) { return callsReport(argc, argv); }
int tracesReport(int argc, char** argv) { return callsReport(argc, argv); }
int scorecard(int argc, char** argv) { return callsReport(argc, argv); }
int labels(int argc, char** argv) { return callsReport(argc, argv); }

#endif

// The kinds of report, one row each.
struct ReportKind {
    const char* name;
    // Handler given the full argc and argv, so each can parse from index 3.
    std::function<int(int, char**)> run;
};

const std::vector<ReportKind>& reportKinds() {
    // Built once on first use; "labels" is absent because runReportCommand tests for it before
    // looking here.
    static const std::vector<ReportKind> kinds{
        {"calls", callsReport}, {"tracking", trackingReport}, {"traces", tracesReport}, {"scorecard", scorecard}};
    return kinds;
}

}  // namespace

bool isReportCommand(const char* command) {
    // Both words are claimed by this command, "labels" as a top-level command of its own.
    return std::strcmp(command, "report") == 0 || std::strcmp(command, "labels") == 0;
}

int runReportCommand(int argc, char** argv) {
    // Assumes argv[1] exists, as it does when the caller matched isReportCommand first.
    if (std::strcmp(argv[1], "labels") == 0) return labels(argc, argv);
    if (argc < 3) return usage("expected the kind of report");
    for (const ReportKind& kind : reportKinds())
        if (std::strcmp(argv[2], kind.name) == 0) return kind.run(argc, argv);
    // An unmatched kind is named in the message, and usage returns 2.
    return usage(std::string("unknown report ") + argv[2]);
}

}  // namespace vv::cli
