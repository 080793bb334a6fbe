// What the tracking details' numeric fields take as they are typed: the
// picture's places ("####" is four, "###.##" three and two decimals), a
// minus sign only where the field means it and taking one place, and
// nothing dropped without a word: a refused text names the field's limits.
#pragma once

#include <string>
#include <string_view>

namespace vv::tracking {

struct NumberPicture {
    std::string caption;      // "Rooms", as the message names the field
    int digits = 0;           // places before the point
    int decimals = 0;         // places after it
    bool takesMinus = false;  // a value below 0 means something here

    enum class Reading {
        Number,   // a number that fits
        Partial,  // a lone sign or point: nothing yet, read as 0
        Refused,  // `problem` says why
    };
    struct Check {
        Reading reading = Reading::Number;
        std::string problem;
    };
    Check check(std::string_view typed) const;

    // "Rooms takes a whole number from -999 to 9999."
    std::string limits() const;
};

// Rooms taken back (a cancelled block, a no-show) are typed below 0; a rate never is.
inline const NumberPicture kRoomsPicture{"Rooms", 4, 0, true};
inline const NumberPicture kRatePicture{"Rate", 3, 2, false};

}  // namespace vv::tracking
