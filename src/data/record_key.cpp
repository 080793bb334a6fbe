/*
 * Makes record keys from two injectable sources, a local clock and a random number, and supplies
 * the system versions of both. makeRecordKey checks each value's range before formatting, so a
 * faulty source throws db::Error instead of giving a key of the wrong length.
 */
#include "data/record_key.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "db/date.h"
#include "db/error.h"

namespace vv::data {

RecordKeySources systemRecordKeySources() {
    RecordKeySources sources;
    sources.clock = [] {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        const std::tm local = db::localTimeOf(seconds);
        const auto sinceEpoch = now.time_since_epoch();
        // The milliseconds are what remains after truncating the time since the epoch to whole
        // seconds.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            sinceEpoch - std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch))
                            .count();
        // Before the epoch the remainder is negative, so 1000 is added to bring it into 0..999.
        return LocalTime{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms)};
    };
    sources.randomBelow100000 = [] {
        // Reseeded from the clock each time, as keys always were: two keys in
        // the same clock tick may share their random part, which the time
        // digits mostly tell apart. Nothing relies on keys being unique.
        const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        // Folding the high 32 bits into the low ones lets both halves of the tick count reach the
        // 32-bit seed.
        std::mt19937 generator(static_cast<std::mt19937::result_type>(ticks ^ (ticks >> 32)));
        return std::uniform_int_distribution<int>(0, 99999)(generator);
    };
    return sources;
}

std::string makeRecordKey(const RecordKeySources& sources) {
    const LocalTime t = sources.clock();
    const int random = sources.randomBelow100000();
    // A second of 60 is allowed, for a leap second.
    if (random < 0 || random > 99999 || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 60 || t.millisecond < 0 || t.millisecond > 999)
        throw db::Error(db::ErrorKind::InvalidArgument,
                        "A record key cannot be made from random number " + std::to_string(random) + " at " +
                            std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) +
                            "." + std::to_string(t.millisecond));
    char key[16];
    // Example: random 42 at 9:05:07.003 gives "000042090507003", and its 15 digits plus the null
    // fill the 16 bytes.
    std::snprintf(key, sizeof key, "%06d%02d%02d%02d%03d", random, t.hour, t.minute, t.second, t.millisecond);
    return key;
}

}  // namespace vv::data
