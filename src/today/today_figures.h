// What the Today window shows, read from the data folder for one
// salesperson (empty: the whole hotel):
//   the day's work   open traces dated today or earlier, earliest first;
//   the call pace    calls logged this week (Monday to today) against the
//                    same days of last week;
//   the room pace    month and year to date against the same days last
//                    year, for the salesperson's accounts and the whole
//                    hotel, and the accounts furthest behind last year —
//                    all from the account scorecard, so the figures agree
//                    with Account Production's.
// The day's work reads the traces (a short table) through its filter, the
// call pace walks the calls newest first and stops at last week; the room
// pace reads all tracking records, so the window fetches it apart. Nothing
// is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/date.h"
#include "tracking/account_scorecard.h"

namespace vv::today {

struct DueTrace {
    uint32_t recno = 0;  // in TRACES.DBF
    db::Date date;
    std::string traceCode;
    std::string description;
    std::string fileCode;
    std::string account;
    std::string contact;  // first and last name
    std::string phone;
};

// The filter (over TRACES) of the day's work, as the Traces window opened
// from Today shows it: open, dated, not after `today`, of `salesId` (any
// when empty).
std::string dueTracesFilter(db::Date today, const std::string& salesId);

// The day's work, earliest first. Throws vv::db::Error.
std::vector<DueTrace> dueTraces(const std::string& dataFolder, db::Date today, const std::string& salesId);

struct CallPace {
    db::Date thisWeekFrom;  // Monday of this week
    db::Date lastWeekFrom;  // Monday of last week
    db::Date lastWeekTo;    // the same weekday as today, last week
    int thisWeek = 0;
    int lastWeek = 0;
};

// The Monday of the week `day` falls in.
db::Date mondayOf(db::Date day);

// Calls of `salesId` (any when empty) by their SALES_ID. Throws vv::db::Error.
CallPace callPace(const std::string& dataFolder, db::Date today, const std::string& salesId);

struct RoomPace {
    tracking::Scorecard accounts;                        // the salesperson's accounts, with their totals
    tracking::ScorecardRow hotel;                        // the totals of every account
    std::vector<tracking::ScorecardRow> furthestBehind;  // of the salesperson's accounts, ten at most
};

// Throws vv::db::Error.
RoomPace roomPace(const std::string& dataFolder, db::Date today, const std::string& salesId);

// The salespeople the accounts name (SALES_ID), sorted, for the choice at
// the window's top. Throws vv::db::Error.
std::vector<std::string> salespeople(const std::string& dataFolder);

}  // namespace vv::today
