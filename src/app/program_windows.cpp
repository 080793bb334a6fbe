/*
 * Fills the main window's openers with the windows of the calls, today, tracking, traces and
 * exchange parts. Each opener is a lambda that opens its window in the context's MDI area and
 * hands it the context's services. programServices adds the quick call opener to the desktop's
 * services before they reach any window.
 */
#include "app/program_windows.h"

#include "app/maintenance_windows.h"
#include "calls/add_call_form.h"
#include "calls/sales_calls_window.h"
#include "exchange/export_calls_window.h"
#include "exchange/import_files_window.h"
#include "shared/settings.h"
#include "today/today_window.h"
#include "traces/traces_window.h"
#include "tracking/scorecard_window.h"
#include "tracking/tracking_window.h"

namespace vv::app {

shared::WindowServices programServices(shared::WindowServices desktop) {
    // The quick call opener is built from the desktop services as they were passed in, before
    // openCall is set on them.
    desktop.openCall = calls::quickCallOpener(desktop);
    return desktop;
}

void plugInProgramWindows(WindowOpeners& openers) {
    // The maintenance windows' openers go in first, then the assignments below.
    plugInMaintenanceWindows(openers);
    openers.salesCalls = [](const WindowContext& context, const std::string& filter) {
        calls::OpenSalesCalls(*context.mdiArea, filter, context.services);
    };
    openers.today = [](const WindowContext& context) {
        today::OpenToday(*context.mdiArea, shared::settings().DataFolder, context.services);
    };
    openers.tracking = [](const WindowContext& context) { tracking::OpenTracking(*context.mdiArea, context.services); };
    // The scorecard's double-click opens the account's calls.
    openers.accountProduction = [](const WindowContext& context) {
        tracking::OpenAccountProduction(
            *context.mdiArea, shared::settings().DataFolder, context.services, [context](const std::string& fileCode) {
                calls::OpenSalesCallsOfAccount(*context.mdiArea, fileCode, context.services);
            });
    };
    openers.traces = [](const WindowContext& context, const std::string& value, const std::string& mode) {
        traces::OpenTraces(*context.mdiArea, value, mode, context.services);
    };
    openers.exportCalls = [](const WindowContext& context) {
        exchange::openExportCalls(*context.mdiArea, context.services);
    };
    // The import window, however it closes, hands over to the index rebuild.
    openers.importLookupFiles = [](const WindowContext& context, const std::string& mode) {
        exchange::RunImportFiles(context.mainWindow, mode, context.services, [context] {
            // The index-files opener is looked up when the import closes, not when this opener is
            // plugged in; with none plugged in, a placeholder window named Index Files opens
            // instead.
            if (auto& open = windowOpeners().indexFiles) return open(context);
            openPlaceholder(context, QStringLiteral("Index Files"));
        });
    };
}

}  // namespace vv::app
