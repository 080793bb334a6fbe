// The account production scorecard: for every account, the room production
// of the tracking records this year to date against the same period last
// year, with the calls and open traces beside it, and flags for the
// accounts a sales manager should look at. Everything is computed from the
// records (ACCOUNT, SALES, SALECALL, TRACES); nothing is written.
//
// Matching: tracking records to accounts by CORP_NO (every account with that
// number gets them; a blank number matches nothing), calls and traces by
// FILE_CODE. Deleted records count nowhere.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/date.h"
#include "tracking/weekly_room_nights.h"

namespace vv::tracking {

struct Production {
    long long roomNights = 0;
    double revenue = 0;
    // Revenue per room night; 0 without room nights.
    double adr() const { return roomNights ? revenue / static_cast<double>(roomNights) : 0; }
};

struct ScorecardSettings {
    db::Date asOf;                 // empty: today
    double belowPacePercent = 10;  // "below pace" when this year is down by more than this
    int noContactDays = 90;        // "no contact" after this many days without a call
};

struct ScorecardRow {
    std::string fileCode;
    std::string accountName;
    std::string salesId;
    std::string segment;
    std::string corpNo;
    Production thisYear;           // 1 January of the as-of year up to the as-of date
    Production lastYear;           // the same days one year earlier
    Production thisMonth;          // 1st of the as-of month up to the as-of date
    Production thisMonthLastYear;  // the same days one year earlier
    WeeklyRoomNights weeks;        // the chart's: this year to date, all of last year
    // Room nights this year against last year in percent; none when last year had none.
    std::optional<double> changePercent;
    db::Date lastCall;       // the latest call up to the as-of date; empty when none
    db::Date nextOpenTrace;  // the earliest open trace; empty when none
    int callsThisYear = 0;
    // What ACCOUNT itself says (YTD_ROOMS, YTD_RMREV), which the full
    // edition and the tracking window keep; storedDiffers when it no longer
    // agrees with the tracking records.
    Production stored;
    bool storedDiffers = false;
    bool belowPace = false;
    bool noContact = false;
    bool noTrace = false;

    bool hasProduction() const { return thisYear.roomNights > 0 || lastYear.roomNights > 0; }
};

struct Scorecard {
    db::Date asOf;
    db::Date thisYearFrom, lastYearFrom, lastYearTo;
    db::Date thisMonthFrom, lastYearMonthFrom;
    std::vector<ScorecardRow> rows;  // in ACCOUNT's record order
    ScorecardRow totals;             // production, weeks and calls summed over `rows`
};

// Reads the data folder (ACCOUNT and CONTACTS are opened with the table
// password when encrypted). `accountFilter` is an xBase expression over
// ACCOUNT that limits the accounts (empty: all). Throws vv::db::Error.
Scorecard buildScorecard(const std::string& dataFolder, const ScorecardSettings& settings,
                         const std::string& accountFilter = {});

// The day one year before `date` (29 February goes to 28 February).
db::Date sameDayLastYear(db::Date date);

// The flags a row can carry, for filtering.
enum class ScorecardFlag { Any, BelowPace, NoContact, NoTrace };

struct ScorecardSelection {
    std::string salesId{};       // empty: any
    std::string segment{};       // empty: any
    std::string nameContains{};  // ignoring case; empty: any
    ScorecardFlag flag = ScorecardFlag::Any;
};

bool rowSelected(const ScorecardRow& row, const ScorecardSelection& selection);
// The rows selected, with totals over them.
Scorecard selectRows(const Scorecard& all, const ScorecardSelection& selection);
// The flags of a row as a reader sees them: "below pace, no contact".
std::string flagText(const ScorecardRow& row);

}  // namespace vv::tracking
