// The user guide as the program sees it: which page tells about which
// window, and where the guide lies beside the program. The guide's pages
// are docs/guide/*.html; the build copies them into <build>/guide, the
// packages install them (docs/guide/README.md).
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace vv::app {

inline constexpr const char* kGuideIndexPage = "index.html";

// A window, by its objectName or its class name without namespace, and
// the page about it.
struct GuidePage {
    const char* window;
    const char* page;
};

// Every window the guide has a page for.
const std::vector<GuidePage>& guidePages();

// The page for the window the user works in: `names` are the objectName
// and class name of the focused widget, then of each widget it lies in,
// outward to its top-level window. The innermost window with a page wins
// (a filter dialog over the Sales Calls window gives the filter's page);
// none (the main window itself, say) gives the index page.
QString guidePageFor(const QStringList& names);

// Where the guide is looked for, in order, for a program in
// `programFolder`: beside it (Windows, a copy run from a folder), the
// Debian package's share folder, and the build tree (<build>/guide, the
// program being in <build>/src/app, the tests in <build>/tests).
QStringList guideFolderCandidates(const QString& programFolder);

// The first candidate that holds the index page; none when the guide is
// not installed.
std::optional<QString> findGuideFolder(const QString& programFolder);

// What the user is told when no guide is found.
QString guideMissingMessage(const QString& programFolder);

}  // namespace vv::app
