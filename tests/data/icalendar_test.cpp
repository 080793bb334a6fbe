/*
 * Checks the iCalendar output pieces: text escaping, folding of long lines, the UTC timestamp, and
 * a whole calendar of all-day events. Two helpers let the folding test judge output by rule rather
 * than by fixed strings. physicalLines splits output on CRLF and flags any stray CR or LF. The two
 * sequence checks tell whether a line begins or ends in the middle of a UTF-8 character. The
 * writer test compares the complete list of lines, so their order and every header line matter.
 */
#include "data/icalendar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vv::data {
namespace {

using namespace std::chrono;

// Fixed so that DTSTAMP in the writer test and the first stamp case have a known expected text; a
// system_clock point built from sys_days counts UTC.
const system_clock::time_point kStamp = sys_days{2026y / December / 13} + 19h + 4min + 55s;

// The physical lines of `text`, each without its CRLF; fails on a bare CR or LF.
std::vector<std::string> physicalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each CRLF found ends one line, and start jumps past its two bytes. Text after the last CRLF
    // is never collected, so the check below catches a missing final CRLF: for "A\r\nB", start
    // stops at 3 while the size is 4.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the text does not end with CRLF";
    // A CR or LF still inside a piece is a bare line break that the CRLF split did not consume.
    for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    return lines;
}

// True when the first byte has the 10xxxxxx pattern of a UTF-8 continuation byte, i.e. the line
// starts part way through a character.
bool startsInsideSequence(const std::string& s) {
    return !s.empty() && (static_cast<unsigned char>(s[0]) & 0xC0) == 0x80;
}
bool endsInsideSequence(const std::string& s) {
    // The last lead byte and how many bytes its sequence needs.
    std::size_t lead = s.size();
    while (lead > 0 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80) --lead;
    // Nothing but continuation bytes: a non-empty run of them is a broken tail, while the empty
    // string ends inside nothing.
    if (lead == 0) return lead != s.size();
    const auto c = static_cast<unsigned char>(s[lead - 1]);
    // The lead byte's high bits give its sequence length: below 0x80 one byte, 0xC0 to 0xDF two,
    // 0xE0 to 0xEF three, 0xF0 and up four.
    const std::size_t needs = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    // The tail from the lead byte must be exactly that long. "é" is C3 A9: its lead is at 0, it
    // needs 2 and has 2. A line cut after C3 has 1 of 2, so it ends inside a sequence.
    return s.size() - (lead - 1) != needs;
}

TEST(CalendarText, EscapesWhatRfc5545AsksAndDropsControlCharacters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"a,b;c\\d", "a\\,b\\;c\\\\d"},
        {"two\r\nlines\nand\rmore", "two\\nlines\\nand\\nmore"},
        {"tab\tstays, bell\a and eof\x1A go", "tab\tstays\\, bell and eof go"},
        {"Zoë; €", "Zoë\\; €"},
    };
    // CRLF, LF and CR alone each become one \n escape. Tab stays, other control characters such as
    // BEL and SUB vanish, comma, semicolon and backslash gain a backslash, and multi-byte UTF-8
    // passes unchanged.
    for (const auto& c : cases) EXPECT_EQ(calendarText(c.in), c.out) << c.in;
}

TEST(FoldedLine, LinesOfAtMost75OctetsThatUnfoldToTheOriginalWithoutSplittingACharacter) {
    const std::string ascii(200, 'x');
    std::string twoByte, threeByte, fourByte, mixed = "SUMMARY:";
    for (int i = 0; i < 60; ++i) {
        twoByte += "é";
        threeByte += "€";
        fourByte += "𝄞";
        // Every third character is the five-octet pair ß€, so the cuts meet two- and three-byte
        // sequences at shifting offsets.
        mixed += i % 3 ? "a" : "ß€";
    }
    // The 75- and 76-octet lines sit on either side of the limit. The one- and two-byte prefixes
    // shift each multi-byte sequence, so the limit falls on a different byte of it.
    for (const std::string& line : {std::string("SHORT:x"), std::string(75, 'y'), std::string(76, 'z'), ascii, twoByte,
                                    "X" + twoByte, threeByte, "XY" + threeByte, fourByte, mixed}) {
        SCOPED_TRACE(line);
        const std::vector<std::string> lines = physicalLines(foldedLine(line));
        std::string unfolded;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), 75u) << "line " << i;
            std::string content = lines[i];
            if (i > 0) {
                ASSERT_EQ(content[0], ' ') << "a continued line starts with a space";
                content.erase(0, 1);
            }
            EXPECT_FALSE(startsInsideSequence(content)) << "line " << i;
            EXPECT_FALSE(endsInsideSequence(content)) << "line " << i;
            unfolded += content;
        }
        EXPECT_EQ(unfolded, line);
        // A line is cut only when it must be, and then as late as it may.
        EXPECT_EQ(lines.size() == 1, line.size() <= 75);
        if (lines.size() > 1) {
            // A cut backs off at most three octets to avoid splitting a four-byte character, so a
            // cut first line holds 72 to 75 octets.
            EXPECT_GE(lines[0].size(), 72u);
        }
    }
}

TEST(CalendarWriter, WritesAllDayEventsBetweenTheCalendarsHeaderAndEnd) {
    std::ostringstream out;
    CalendarWriter calendar(out, "Follow-ups, Reno", kStamp);
    // The comma in the calendar name and the semicolon and comma in the summary come out escaped,
    // and the newline in the description becomes \n. The second event's empty description writes
    // no DESCRIPTION line at all.
    calendar.add({"k1@vekvoro", db::Date::fromYmd(2024, 12, 31), "Call; back, soon", "Contact: Ms. Doe\nnotes"});
    calendar.add({"k2@vekvoro", db::Date::fromYmd(2024, 2, 28), "Visit", ""});
    calendar.finish();
    EXPECT_EQ(calendar.events(), 2u);
    // DTEND is the day after DTSTART, exclusive as all-day events need: for the first event the
    // year rolls over, for the second the leap day follows.
    const std::vector<std::string> expected{"BEGIN:VCALENDAR",
                                            "VERSION:2.0",
                                            "PRODID:-//Vek Voro//Vek Voro Follow-ups//EN",
                                            "CALSCALE:GREGORIAN",
                                            "METHOD:PUBLISH",
                                            "X-WR-CALNAME:Follow-ups\\, Reno",
                                            "BEGIN:VEVENT",
                                            "UID:k1@vekvoro",
                                            "DTSTAMP:20261213T190455Z",
                                            "DTSTART;VALUE=DATE:20241231",
                                            "DTEND;VALUE=DATE:20250101",
                                            "SUMMARY:Call\\; back\\, soon",
                                            "DESCRIPTION:Contact: Ms. Doe\\nnotes",
                                            "TRANSP:TRANSPARENT",
                                            "END:VEVENT",
                                            "BEGIN:VEVENT",
                                            "UID:k2@vekvoro",
                                            "DTSTAMP:20261213T190455Z",
                                            "DTSTART;VALUE=DATE:20240228",
                                            "DTEND;VALUE=DATE:20240229",
                                            "SUMMARY:Visit",
                                            "TRANSP:TRANSPARENT",
                                            "END:VEVENT",
                                            "END:VCALENDAR"};
    EXPECT_EQ(physicalLines(out.str()), expected);
}

TEST(UtcStamp, IsTheMomentInUtcWhateverTheLocalZone) {
    EXPECT_EQ(utcStamp(kStamp), "20261213T190455Z");
    // Milliseconds are dropped, not rounded: .999 stays in the same second and day rather than
    // rolling into March.
    EXPECT_EQ(utcStamp(sys_days{2024y / February / 29} + 23h + 59min + 59s + 999ms), "20240229T235959Z");
    EXPECT_EQ(utcStamp(sys_days{2000y / January / 1}), "20000101T000000Z");
}

}  // namespace
}  // namespace vv::data
