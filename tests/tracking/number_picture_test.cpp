/*
 * Checks how the two field pictures judge typed text. Each check returns a reading (a number, an
 * unfinished entry, or a refusal) and, for a refusal, a message that ends with the picture's own
 * limits. Rooms accept a leading minus within four places; the rate accepts no minus and at most
 * two decimals.
 */
#include "tracking/number_picture.h"

#include <gtest/gtest.h>

namespace vv::tracking {
namespace {

// Rooms take a minus in one of their four places; a rate never does; what
// does not fit is refused with the field's limits, never cut short.
TEST(NumberPictureTest, WhatFitsIsTakenAndTheRestRefusedNamingTheLimits) {
    using Reading = NumberPicture::Reading;
    // Every refusal ends in one of these two captions, so the cases join them onto the reason.
    const std::string rooms = "Rooms takes a whole number from -999 to 9999.";
    const std::string rate = "Rate takes an amount from 0.00 to 999.99.";
    // Holding the picture by reference lets one table mix both global pictures without copying
    // them.
    const struct {
        const NumberPicture& picture;
        const char* typed;
        Reading reading;
        std::string problem;
    } cases[] = {
        {kRoomsPicture, "", Reading::Number, ""},
        {kRoomsPicture, "9999", Reading::Number, ""},
        {kRoomsPicture, "-5", Reading::Number, ""},
        {kRoomsPicture, "-999", Reading::Number, ""},
        {kRoomsPicture, "-", Reading::Partial, ""},
        {kRoomsPicture, "10000", Reading::Refused, "\"10000\" does not fit: " + rooms},
        {kRoomsPicture, "-1000", Reading::Refused, "\"-1000\" does not fit: " + rooms},
        {kRoomsPicture, "2.5", Reading::Refused, "\"2.5\" is not a whole number: " + rooms},
        {kRoomsPicture, "5-", Reading::Refused, "\"5-\" is not a number: " + rooms},
        {kRoomsPicture, "x", Reading::Refused, "\"x\" is not a number: " + rooms},
        {kRatePicture, "999.99", Reading::Number, ""},
        {kRatePicture, "89.5", Reading::Number, ""},
        {kRatePicture, ".25", Reading::Number, ""},
        {kRatePicture, "100.", Reading::Number, ""},
        {kRatePicture, ".", Reading::Partial, ""},
        {kRatePicture, "1000", Reading::Refused, "\"1000\" does not fit: " + rate},
        {kRatePicture, "1.005", Reading::Refused, "\"1.005\" does not fit: " + rate},
        {kRatePicture, "-5", Reading::Refused, "Rate cannot be below 0: " + rate},
        {kRatePicture, "-", Reading::Refused, "Rate cannot be below 0: " + rate},
        {kRatePicture, "1,5", Reading::Refused, "\"1,5\" is not a number: " + rate},
    };
    for (const auto& c : cases) {
        // Empty text counts as a number, while a lone minus for rooms or a lone point for the rate
        // is partial, still on its way to being one.
        const NumberPicture::Check check = c.picture.check(c.typed);
        EXPECT_EQ(check.reading, c.reading) << c.picture.caption << " " << c.typed;
        EXPECT_EQ(check.problem, c.problem) << c.picture.caption << " " << c.typed;
    }
}

}  // namespace
}  // namespace vv::tracking
