/*
 * Gives the guide page for a window and finds where the guide is installed. guidePageFor walks the
 * widget names from the focus outward and checks each name against the page table, so the first
 * name that matches wins. The guide folder is the first of four candidate folders, all relative to
 * the program's folder, that holds index.html. The missing-guide message lists those same
 * candidates.
 */
#include "app/guide_pages.h"

#include <QDir>
#include <QFileInfo>

namespace vv::app {

const std::vector<GuidePage>& guidePages() {
    // Built once, on the first call. Several windows may share a page: ImportFiles and
    // ExchangeJournal both give import.html.
    static const std::vector<GuidePage> pages{
        {"Today", "today.html"},
        {"SalesCalls", "sales-calls.html"},
        {"AddCall", "quick-call.html"},
        {"Traces", "traces.html"},
        {"NextTrace", "next-trace.html"},
        {"Tracking", "daily-tracking.html"},
        {"TAccountProduction", "account-production.html"},
        {"TCallFilter", "call-filter.html"},
        {"TTraceFilter", "trace-filter.html"},
        {"TrackingFilter", "tracking-filter.html"},
        {"Lookup", "lookup.html"},
        {"ProgramConfig", "configure-program.html"},
        {"ExportCalls", "export.html"},
        {"ImportFiles", "import.html"},
        {"ExchangeJournal", "import.html"},
        {"Index", "index-files.html"},
        {"UpdateKeys", "update-keys.html"},
        {"Browsefile", "browse-file.html"},
        {"QBEDialog", "browse-file.html"},
        {"LocateData", "locate-data.html"},
        {"Aboutbox", "about.html"},
    };
    return pages;
}

QString guidePageFor(const QStringList& names) {
    // The order of the names decides, not the order of the table. For example, {"Edit1",
    // "QLineEdit", "", "TCallFilter", "SalesCalls"} gives call-filter.html. An empty list, or one
    // with no match, gives index.html.
    for (const QString& name : names) {
        for (const GuidePage& page : guidePages())
            if (name == QLatin1String(page.window)) return QString::fromLatin1(page.page);
    }
    return QString::fromLatin1(kGuideIndexPage);
}

QStringList guideFolderCandidates(const QString& programFolder) {
    const QDir program(programFolder);
    QStringList folders;
    // cleanPath folds away the "..". For example, "/opt/vv/bin" with "../share/vekvoro/guide"
    // becomes "/opt/vv/share/vekvoro/guide".
    for (const char* relative : {"guide", "../share/vekvoro/guide", "../guide", "../../guide"})
        folders << QDir::cleanPath(program.filePath(QString::fromLatin1(relative)));
    return folders;
}

std::optional<QString> findGuideFolder(const QString& programFolder) {
    for (const QString& folder : guideFolderCandidates(programFolder))
        if (QFileInfo(QDir(folder).filePath(QString::fromLatin1(kGuideIndexPage))).isFile()) return folder;
    return std::nullopt;
}

QString guideMissingMessage(const QString& programFolder) {
    QStringList places;
    for (const QString& folder : guideFolderCandidates(programFolder)) places << QDir::toNativeSeparators(folder);
    return QStringLiteral("The user guide is not installed with this copy of the program. It was looked for in:\n\n") +
           places.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nInstall the program again, or copy the guide folder beside the program.");
}

}  // namespace vv::app
