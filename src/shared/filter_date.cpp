/*
 * Reads the text of a filter date box. readFilterDate trims spaces, then tries digits alone, then
 * a month/day pair that takes today's year, and finally db::Date::fromDisplay. Each helper returns
 * nullopt when its form does not fit.
 */
#include "shared/filter_date.h"

#include <algorithm>
#include <string>

namespace vv::shared {

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view digits) {
    int n = 0;
    for (const char c : digits) n = n * 10 + (c - '0');
    return n;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Digits alone, as the picture "MM/DD/yy" takes them: MMDD, MMDDYY or MMDDYYYY.
std::optional<db::Date> digitsDate(std::string_view digits, db::Date today) {
    // Month and day are read before the length is checked, e.g. "121526" gives month 12, day 15
    // and the year expandYear makes of 26, while "1215" takes today's year.
    const int month = number(digits.substr(0, 2));
    const int day = number(digits.substr(2, 2));
    switch (digits.size()) {
        case 4: return db::Date::tryYmd(today.year(), month, day);
        case 6: return db::Date::tryYmd(db::Date::expandYear(number(digits.substr(4))), month, day);
        case 8: return db::Date::tryYmd(number(digits.substr(4)), month, day);
        default: return std::nullopt;
    }
}

// "12/15" or "12/15/": this year's.
std::optional<db::Date> monthDayDate(std::string_view text, db::Date today) {
    if (text.ends_with('/')) text.remove_suffix(1);
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view month = text.substr(0, slash), day = text.substr(slash + 1);
    // Each part must be one or two digits, so "1/5" passes while "123/4" or "12/x" go on to
    // fromDisplay.
    if (!allDigits(month) || !allDigits(day) || month.size() > 2 || day.size() > 2) return std::nullopt;
    return db::Date::tryYmd(today.year(), number(month), number(day));
}

}  // namespace

std::optional<db::Date> readFilterDate(std::string_view typed, db::Date today) {
    const std::string_view text = trimmed(typed);
    if (text.empty()) return db::Date();
    if (text == "/") return today;
    if (allDigits(text)) return digitsDate(text, today);
    // A single slash, or two with one trailing ("12/15/"), is tried as month and day; when that
    // fails, the text still goes on to fromDisplay.
    if (std::count(text.begin(), text.end(), '/') == 1 ||
        (text.ends_with('/') && std::count(text.begin(), text.end(), '/') == 2))
        if (auto date = monthDayDate(text, today)) return date;
    const std::optional<db::Date> date = db::Date::fromDisplay(text);
    // An empty date from fromDisplay is refused, so the empty date comes back only for a blank
    // box.
    if (!date || date->isEmpty()) return std::nullopt;
    return date;
}

}  // namespace vv::shared
