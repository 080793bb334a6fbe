/*
 * Runs the export, import and journal commands of the admin tool. Each parses its own arguments
 * from argv[2] on, hands the work to the data library with hooks that print progress to stderr,
 * and turns the outcome into text and an exit code. Results go to stdout and problems to stderr; 2
 * means a usage error, 1 a refused or failed run, 0 success. Export and journal first finish
 * interrupted conversions in the data folder.
 */
#include "cli/exchange_commands.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "data/data_folder.h"
#include "data/export_run.h"
#include "data/exchange_journal.h"
#include "data/import_run.h"
#include "db/date.h"

namespace vv::cli {
namespace {

constexpr const char* kExportUsage = "usage: vekvoro-admin export DIR --to FOLDER [--all]\n";
constexpr const char* kImportUsage =
    "usage: vekvoro-admin import DIR ARCHIVE [--dry-run] [--replace-local-work] | import DIR --undo\n";
constexpr const char* kJournalUsage = "usage: vekvoro-admin journal DIR\n";

// Prints the problem, then the command's usage, and gives exit code 2 for every argument error.
int usage(const char* text, const std::string& problem) {
    std::cerr << "vekvoro-admin: " << problem << '\n' << text;
    return 2;
}

void progress(const std::string& message) { std::cerr << message << '\n'; }

int exportCommand(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string to;
    bool all = false;
    // Options may come before or after DIR; --to takes the next argument, and anything else
    // starting with -- is refused.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--all")
            all = true;
        else if (arg == "--to" && i + 1 < argc)
            to = argv[++i];
        else if (arg.rfind("--", 0) == 0)
            return usage(kExportUsage, "unknown option " + arg);
        else
            positional.push_back(arg);
    }
    if (positional.size() != 1) return usage(kExportUsage, "expected DIR");
    if (to.empty()) return usage(kExportUsage, "--to FOLDER is needed");

    data::ExportHooks hooks;
    hooks.progress = progress;  // nobody to ask: a locked record waits for the next run
    data::ExportRequest request;
    request.dataFolder = positional[0];
    data::finishInterruptedConversions(request.dataFolder);
    request.location = to;
    // --all selects every record, otherwise only the new ones are chosen.
    request.choice = all ? data::ExportChoice::All : data::ExportChoice::New;
    request.today = db::Date::today();
    const auto r = data::runExport(request, hooks);
    // Busy and a refused destination stop before any counts are printed; nothing new is not an
    // error and exits 0.
    if (r.outcome == data::ExportOutcome::Busy) {
        std::cerr << "vekvoro-admin: " << r.problem << '\n';
        return 1;
    }
    if (r.outcome == data::ExportOutcome::DestinationRefused) {
        std::cerr << "vekvoro-admin: Can Not Perform Export Process! " << r.problem << '\n';
        return 1;
    }
    if (r.outcome == data::ExportOutcome::NothingNew) {
        std::cout << data::kNothingNewMessage << '\n';
        return 0;
    }
    // Counts, notes and the skipped and again tallies are printed even when the archive then
    // fails, so the user sees what was attempted.
    std::cout << "Calls Exported: " << r.counts.calls << "\nTraces Exported: " << r.counts.traces
              << "\nTracking Exported: " << r.counts.tracking << '\n';
    for (const auto& note : r.notes) std::cerr << note << '\n';
    if (r.counts.skipped > 0)
        std::cerr << r.counts.skipped << " records could not be exported (see above) and were left unmarked\n";
    if (r.counts.again > 0)
        std::cerr << r.counts.again
                  << " records were locked or changed by another user while exporting; they go again with the "
                     "next export\n";
    // A failed archive is reported after the counts, with exit 1.
    if (r.outcome == data::ExportOutcome::ArchiveFailed) {
        std::cerr << "vekvoro-admin: Export Was Not Completed! " << r.problem
                  << "\nNothing was marked exported; the records go with the next export.\n";
        return 1;
    }
    std::cout << "Archive: " << r.archivePath << '\n';
    // When an earlier archive existed, its kept name is shown too.
    if (!r.earlierArchive.empty()) std::cout << "The earlier archive was kept as " << r.earlierArchive << '\n';
    return 0;
}

int importCommand(int argc, char** argv) {
    std::vector<std::string> positional;
    bool dryRun = false, undo = false, replaceLocalWork = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dry-run")
            dryRun = true;
        else if (arg == "--undo")
            undo = true;
        else if (arg == "--replace-local-work")
            replaceLocalWork = true;
        else if (arg.rfind("--", 0) == 0)
            return usage(kImportUsage, "unknown option " + arg);
        else
            positional.push_back(arg);
    }
    // Only ImportRefused is caught here; other exceptions reach the handlers in runCommand.
    try {
        if (undo) {
            // --undo takes exactly DIR and refuses --dry-run; --replace-local-work is accepted but
            // plays no part in the undo.
            if (positional.size() != 1 || dryRun) return usage(kImportUsage, "--undo takes DIR alone");
            const auto back = data::undoLastImport(positional[0]);
            std::cout << "Put back " << back.size() << " files\nDo Not Forget To Reindex Your Files!\n";
            return 0;
        }
        if (positional.size() != 2) return usage(kImportUsage, "expected DIR and ARCHIVE");
        data::ImportHooks hooks;
        hooks.fileStarting = [](const std::string& name) { progress("Restoring File " + name); };
        hooks.progress = progress;
        std::vector<data::LocalWork> refusedWork;
        // The hook keeps the list of local work it was shown and answers with the
        // --replace-local-work flag, so the list can be printed below when the result is
        // cancelled.
        hooks.replaceLocalWork = [&](const std::vector<data::LocalWork>& work) {
            refusedWork = work;
            return replaceLocalWork;
        };
        // DIR then ARCHIVE; the dry-run flag is set after construction.
        data::ImportRequest request{positional[0], positional[1], {}};
        request.dryRun = dryRun;
        const auto r = data::runImport(request, hooks);
        if (r.cancelled) {
            std::cerr << "vekvoro-admin: the archive would replace tables holding work of this program:\n";
            for (const auto& w : refusedWork)
                std::cerr << "  " << w.table << ": " << w.notExported << " records not yet exported\n";
            std::cerr << "Nothing was changed; --replace-local-work replaces them all the same.\n";
            return 1;
        }
        for (const auto& line : data::previewLines(r.preview)) std::cout << line << '\n';
        // A dry run prints the preview and the tables holding unexported work it would replace,
        // then exits 0 before the notes and the restore summary.
        if (dryRun) {
            for (const auto& w : r.localWork)
                std::cout << "Replaces " << w.table << ", which holds " << w.notExported
                          << " records not yet exported (--replace-local-work)\n";
            std::cout << "Nothing was changed (--dry-run).\n";
            return 0;
        }
        for (const auto& note : r.notes) std::cerr << note << '\n';
        std::cout << "Restored " << r.restored.size() << " files\nThe replaced files were kept in " << r.keptIn
                  << "\nDo Not Forget To Reindex Your Files!\n";
        return 0;
    } catch (const data::ImportRefused& e) {
        std::cerr << "vekvoro-admin: " << e.what() << '\n';
        return 1;
    }
}

int journalCommand(int argc, char** argv) {
    // Takes exactly one argument after the command; each journal line goes to stdout.
    if (argc != 3) return usage(kJournalUsage, "expected DIR");
    data::finishInterruptedConversions(argv[2]);
    for (const auto& line : data::readJournal(argv[2])) std::cout << line << '\n';
    return 0;
}

}  // namespace

bool isExchangeCommand(const char* command) {
    return std::strcmp(command, "export") == 0 || std::strcmp(command, "import") == 0 ||
           std::strcmp(command, "journal") == 0;
}

// Anything other than export or journal runs as import, so callers check isExchangeCommand first,
// as runCommand does.
int runExchangeCommand(int argc, char** argv) {
    if (std::strcmp(argv[1], "export") == 0) return exportCommand(argc, argv);
    if (std::strcmp(argv[1], "journal") == 0) return journalCommand(argc, argv);
    return importCommand(argc, argv);
}

}  // namespace vv::cli
