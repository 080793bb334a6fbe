/*
 * Converts between calendar dates and the julian day number a Date holds, and parses and formats
 * the yyyymmdd field text and the MM/DD/yy display text. Both text parsers end in tryYmd, which
 * checks that the day exists before turning it into a day number. The accessors and formatters
 * recompute year, month and day from the day number on each call. Day number 0 is the empty date:
 * the parsers return it for blank input, and the formatters turn it into blanks or empty text.
 */
#include "db/date.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <type_traits>

#include "db/error.h"

namespace vv::db {
namespace {

// Gregorian date <-> julian day number (Fliegel & Van Flandern).
int32_t toJulian(int y, int m, int d) {
    // Counts months from March, so a = 1 only for January and February, which then belong to the
    // previous year. For y=2000, m=1, d=1 this gives a=1, yy=6799, mm=10 and a day number of
    // 2451545.
    const int a = (14 - m) / 12;
    const int yy = y + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void fromJulianDay(int32_t jd, int& y, int& m, int& d) {
    // 64-bit arithmetic: a damaged date-time field may hold any day number.
    const int64_t a = int64_t{jd} + 32044;
    const int64_t b = (4 * a + 3) / 146097;
    const int64_t c = a - 146097 * b / 4;
    const int64_t dd = (4 * c + 3) / 1461;
    const int64_t e = c - 1461 * dd / 4;
    const int64_t mm = (5 * e + 2) / 153;
    d = static_cast<int>(e - (153 * mm + 2) / 5 + 1);
    // mm runs from 0 (March) to 11 (February). mm / 10 is 1 only for January and February, which
    // moves the month back to 1 or 2 and adds one to the year.
    m = static_cast<int>(mm + 3 - 12 * (mm / 10));
    y = static_cast<int>(100 * b + dd - 4800 + mm / 10);
}

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // Empty text is not a number, so empty month, day or year parts are rejected.
    return !s.empty();
}

int toInt(std::string_view s) {
    int v = 0;
    // No overflow check is needed because callers pass at most 4 digits.
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

}  // namespace

std::optional<Date> Date::tryYmd(int year, int month, int day) {
    // The range check runs before the day count, so kDays is indexed only with months 1 to 12.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > last) return std::nullopt;
    return fromJulian(toJulian(year, month, day));
}

Date Date::fromYmd(int year, int month, int day) {
    if (auto d = tryYmd(year, month, day)) return *d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d is not a date", year, month, day);
    throw Error(ErrorKind::InvalidArgument, buf);
}

Date Date::today() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = localTimeOf(now);
    return fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Nothing with a destructor may be thread_local: under MinGW such a
// destructor can run after the thread's storage for it was freed.
static_assert(std::is_trivially_destructible_v<Date>);

Date Date::todayCached() {
    // Per thread, with lastSecond starting at 0, so the first call on each thread computes the
    // day. After that, today() runs only when the second changes.
    thread_local std::time_t lastSecond = 0;
    thread_local Date lastDay;
    const std::time_t now = std::time(nullptr);
    if (now != lastSecond) {
        lastSecond = now;
        lastDay = today();
    }
    return lastDay;
}

// Years 60 to 99 become 1960 to 1999, and years 0 to 59 become 2000 to 2059.
int Date::expandYear(int twoDigitYear) { return twoDigitYear >= 60 ? 1900 + twoDigitYear : 2000 + twoDigitYear; }

std::optional<Date> Date::fromDtos(std::string_view text) {
    // Empty or all-blank text is the empty date, as is "00000000" below.
    if (text.find_first_not_of(' ') == std::string_view::npos) return Date{};
    if (text.size() != 8 || !allDigits(text)) return std::nullopt;
    if (text == "00000000") return Date{};
    return tryYmd(toInt(text.substr(0, 4)), toInt(text.substr(4, 2)), toInt(text.substr(6, 2)));
}

std::optional<Date> Date::fromDisplay(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return Date{};
    // Trims outer blanks. For example, " 1/5/24 " splits into "1", "5" and "24", and gives year
    // 2024.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // An entry mask leaves "  /  /  " for an untouched date.
    if (text.find_first_not_of(" /") == std::string_view::npos) return Date{};
    const auto s1 = text.find('/');
    if (s1 == std::string_view::npos) return std::nullopt;
    const auto s2 = text.find('/', s1 + 1);
    if (s2 == std::string_view::npos) return std::nullopt;
    const auto mm = text.substr(0, s1);
    const auto dd = text.substr(s1 + 1, s2 - s1 - 1);
    const auto yy = text.substr(s2 + 1);
    if (!allDigits(mm) || !allDigits(dd) || !allDigits(yy)) return std::nullopt;
    // A third slash leaves a '/' in yy and has already failed allDigits. Here single-digit month
    // and day are allowed, but only 2- or 4-digit years.
    if (mm.size() > 2 || dd.size() > 2 || (yy.size() != 2 && yy.size() != 4)) return std::nullopt;
    int year = toInt(yy);
    if (yy.size() == 2) year = expandYear(year);
    return tryYmd(year, toInt(mm), toInt(dd));
}

int Date::year() const {
    int y, m, d;
    fromJulianDay(jd_, y, m, d);
    return y;
}
int Date::month() const {
    int y, m, d;
    fromJulianDay(jd_, y, m, d);
    return m;
}
int Date::day() const {
    int y, m, d;
    fromJulianDay(jd_, y, m, d);
    return d;
}
// Day number 2451545 gives (2451545 + 1) % 7 + 1 = 7, a Saturday.
int Date::dayOfWeek() const { return static_cast<int>((jd_ + 1) % 7) + 1; }

std::string Date::dtos() const {
    if (isEmpty()) return std::string(8, ' ');
    int y, m, d;
    fromJulianDay(jd_, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

std::string Date::display() const {
    if (isEmpty()) return {};
    int y, m, d;
    fromJulianDay(jd_, y, m, d);
    char buf[48];
    // Only the last two digits of the year are shown, so reading this text back goes through the
    // century window.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m, d, y % 100);
    return buf;
}

std::string Date::iso() const {
    if (isEmpty()) return {};
    int y, m, d;
    fromJulianDay(jd_, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::tm localTimeOf(std::time_t t) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}

}  // namespace vv::db
