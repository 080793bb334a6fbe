/*
 * NumberPicture checks each text as it is typed against a picture's places: an allowed sign,
 * digits only, a point only when decimals are taken, and the count of places on each side.
 * Anything else is refused with a message ending in the limits text, which shows the picture's
 * lowest and highest values.
 */
#include "tracking/number_picture.h"

namespace vv::tracking {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The largest value of `places` nines and `decimals` decimal nines.
std::string nines(int places, int decimals) {
    std::string text(static_cast<std::size_t>(places), '9');
    if (decimals > 0) text += '.' + std::string(static_cast<std::size_t>(decimals), '9');
    return text;
}

}  // namespace

std::string NumberPicture::limits() const {
    const std::string zero = decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
    // The minus takes a place, so Rooms' four digits give -999 as the lowest value.
    const std::string lowest = takesMinus ? "-" + nines(digits - 1, decimals) : zero;
    return caption + " takes " + (decimals > 0 ? "an amount" : "a whole number") + " from " + lowest + " to " +
           nines(digits, decimals) + ".";
}

NumberPicture::Check NumberPicture::check(std::string_view typed) const {
    const auto refused = [&](std::string problem) { return Check{Reading::Refused, std::move(problem)}; };
    std::string_view text = typed;
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        if (!takesMinus) return refused(caption + " cannot be below 0: " + limits());
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // A second point lands in the fraction and fails this digit test.
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            if (!isDigit(c)) return refused("\"" + std::string(typed) + "\" is not a number: " + limits());
    if (point != std::string_view::npos && decimals == 0)
        return refused("\"" + std::string(typed) + "\" is not a whole number: " + limits());
    // A minus uses one place, so "-1234" does not fit Rooms but "1234" does.
    const int places = digits - (negative ? 1 : 0);
    if (static_cast<int>(whole.size()) > places || static_cast<int>(fraction.size()) > decimals)
        return refused("\"" + std::string(typed) + "\" does not fit: " + limits());
    // "-", "." and "-." are partial and read as 0. Empty text falls through as a Number.
    if (whole.empty() && fraction.empty() && (negative || point != std::string_view::npos))
        return {Reading::Partial, {}};
    // The default Check is Number with no problem.
    return {};
}

}  // namespace vv::tracking
