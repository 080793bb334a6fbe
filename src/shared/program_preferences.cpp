/*
 * Reads and writes the program's preferences in an INI file opened afresh on each call through
 * openPreferences, so no QSettings object is kept between calls. Closed days and label paper go
 * through store, which syncs at once and throws when the file cannot be written. Grid columns and
 * the Today salesperson are written without a sync or a status check, and are skipped entirely
 * when no settings folder is given. Label paper is stored by name and read back without regard to
 * case, falling back to Letter.
 */
#include "shared/program_preferences.h"

#include <memory>
#include <stdexcept>

#include <QSettings>

#include "shared/paths.h"

namespace vv::shared {
namespace {

constexpr const char* kOfficeDaysKey = "Traces/ClosedDays";
constexpr const char* kLabelPaperKey = "Labels/Paper";

std::unique_ptr<QSettings> openPreferences(const std::string& programFolder) {
    const QString file = preferencesFile(programFolder);
    // Without a settings folder (a program not started normally) the
    // desktop's own place for this user stands in.
    if (file.isEmpty())
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VekVoro"),
                                           QStringLiteral("vekvoro"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

void store(const std::string& programFolder, const char* key, const QString& value) {
    auto prefs = openPreferences(programFolder);
    prefs->setValue(QLatin1String(key), value);
    // sync writes now, so the status tells about this write; otherwise a failure would surface
    // only when the object is destroyed, where nobody sees it.
    prefs->sync();
    if (prefs->status() != QSettings::NoError)
        throw std::runtime_error("The settings file " + prefs->fileName().toStdString() + " cannot be written");
}

}  // namespace

QString preferencesFile(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    return QString::fromStdString(withTrailingSeparator(programFolder)) + QStringLiteral("VEKVORO.INI");
}

std::optional<std::string> storedOfficeDays(const std::string& programFolder) {
    auto prefs = openPreferences(programFolder);
    // contains separates never-set from set-to-empty: an empty stored text still returns a value,
    // not nullopt.
    if (!prefs->contains(QLatin1String(kOfficeDaysKey))) return std::nullopt;
    return prefs->value(QLatin1String(kOfficeDaysKey)).toString().toStdString();
}

void storeOfficeDays(const std::string& programFolder, const std::string& text) {
    store(programFolder, kOfficeDaysKey, QString::fromStdString(text));
}

LabelPaper storedLabelPaper(const std::string& programFolder) {
    auto prefs = openPreferences(programFolder);
    // A missing key gives an empty text, which labelPaperFromName rejects just as it rejects an
    // unknown name; both end as Letter.
    return labelPaperFromName(prefs->value(QLatin1String(kLabelPaperKey)).toString()).value_or(LabelPaper::Letter);
}

void storeLabelPaper(const std::string& programFolder, LabelPaper paper) {
    store(programFolder, kLabelPaperKey, labelPaperName(paper));
}

QByteArray storedGridColumns(const std::string& programFolder, const QString& window) {
    // Returns empty before opening anything, unlike the office-days and label-paper reads, which
    // fall back to the per-user file.
    if (programFolder.empty()) return {};
    return openPreferences(programFolder)->value(QStringLiteral("Grids/") + window).toByteArray();
}

void storeGridColumns(const std::string& programFolder, const QString& window, const QByteArray& state) {
    if (programFolder.empty()) return;
    auto prefs = openPreferences(programFolder);
    // No sync here: QSettings writes when prefs goes out of scope, and a failure there is not
    // reported, which keeps this call from throwing.
    prefs->setValue(QStringLiteral("Grids/") + window, state);
}

namespace {
// A login name may hold characters QSettings reads as groups ("/").
QString todayKey(const std::string& user) {
    // Percent-encoding turns '/' into %2F, so user "a/b" is stored under Today/Salesperson/a%2Fb,
    // one key rather than group a with key b.
    return QStringLiteral("Today/Salesperson/") +
           QString::fromLatin1(QByteArray::fromStdString(user).toPercentEncoding());
}
}  // namespace

std::string storedTodaySalesperson(const std::string& programFolder, const std::string& user) {
    if (programFolder.empty()) return {};
    return openPreferences(programFolder)->value(todayKey(user)).toString().toStdString();
}

void storeTodaySalesperson(const std::string& programFolder, const std::string& user, const std::string& salesId) {
    if (programFolder.empty()) return;
    openPreferences(programFolder)->setValue(todayKey(user), QString::fromStdString(salesId));
}

QString labelPaperName(LabelPaper paper) {
    return paper == LabelPaper::A4 ? QStringLiteral("A4") : QStringLiteral("Letter");
}

std::optional<LabelPaper> labelPaperFromName(const QString& name) {
    // Case is ignored, so "a4" or "LETTER" written into the file by hand still count.
    if (name.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) return LabelPaper::A4;
    if (name.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) return LabelPaper::Letter;
    return std::nullopt;
}

}  // namespace vv::shared
