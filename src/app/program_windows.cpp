#include "app/program_windows.h"

#include "app/maintenance_windows.h"
#include "calls/add_call_form.h"
#include "calls/sales_calls_window.h"
#include "exchange/export_calls_window.h"
#include "exchange/import_files_window.h"
#include "traces/traces_window.h"
#include "shared/settings.h"
#include "tracking/scorecard_window.h"
#include "tracking/tracking_window.h"

namespace vv::app {

namespace {

// What every record window of the program is given: the desktop's services,
// with the quick call form for a completed trace.
shared::WindowServices programServices() {
    shared::WindowServices services = shared::WindowServices::standard();
    services.openCall = calls::quickCallOpener();
    return services;
}

}  // namespace

void plugInProgramWindows(WindowOpeners& openers) {
    plugInMaintenanceWindows(openers);
    openers.salesCalls = [](const WindowContext& context, const std::string& filter) {
        calls::OpenSalesCalls(*context.mdiArea, filter, programServices());
    };
    openers.tracking = [](const WindowContext& context) {
        tracking::OpenTracking(*context.mdiArea, programServices());
    };
    // The scorecard's double-click opens the account's calls.
    openers.accountProduction = [](const WindowContext& context) {
        tracking::OpenAccountProduction(
            *context.mdiArea, shared::settings().DataFolder, [context](const std::string& fileCode) {
                calls::OpenSalesCallsOfAccount(*context.mdiArea, fileCode, programServices());
            });
    };
    openers.traces = [](const WindowContext& context, const std::string& value, const std::string& mode) {
        traces::OpenTraces(*context.mdiArea, value, mode, programServices());
    };
    openers.exportCalls = [](const WindowContext& context) { exchange::openExportCalls(*context.mdiArea); };
    // The import window, however it closes, hands over to the index rebuild.
    openers.importLookupFiles = [](const WindowContext& context, const std::string& mode) {
        exchange::RunImportFiles(context.mainWindow, mode, [context] {
            if (auto& open = windowOpeners().indexFiles) return open(context);
            openPlaceholder(context, QStringLiteral("Index Files"));
        });
    };
}

}  // namespace vv::app
