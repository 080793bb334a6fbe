/*
 * Reads a command-line date by its form: text with a slash goes to the display reader, other text
 * to the ISO or compact reader, and a date that reads as empty counts as none.
 */
#include "cli/command_date.h"

#include <string>

namespace vv::cli {

namespace {

// "2026-12-01" or "20261201", read as a stored date is.
std::optional<db::Date> isoDate(std::string_view text) {
    // Only ten characters with dashes at 4 and 7 are rearranged, "2026-12-01" becoming "20261201";
    // other text goes through unchanged.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        return db::Date::fromDtos(std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) +
                                  std::string(text.substr(8, 2)));
    return db::Date::fromDtos(text);
}

}  // namespace

std::optional<db::Date> commandDate(std::string_view text) {
    std::optional<db::Date> date =
        text.find('/') == std::string_view::npos ? isoDate(text) : db::Date::fromDisplay(text);
    if (date && date->isEmpty()) return std::nullopt;
    return date;
}

std::string commandDateRefused(std::string_view option, std::string_view text) {
    return std::string(option) + " takes a date as YYYY-MM-DD, YYYYMMDD, MM/DD/YY or MM/DD/YYYY, not \"" +
           std::string(text) + "\"";
}

}  // namespace vv::cli
