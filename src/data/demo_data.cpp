// Writing the sample hotel (demo_hotel.h) into the tables of a data folder.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "data/data_folder.h"
#include "data/demo_content.h"
#include "data/demo_hotel.h"
#include "db/table.h"

namespace vv::data {

namespace {

using db::Date;

// Opens a table with only the exclusive option set, without a password; the returned pointer keeps
// the table open until the calling writer returns, so each writer holds its table for all of its
// rows.
std::unique_ptr<db::Table> openExclusive(const std::string& folder, std::string_view fileName) {
    db::OpenOptions options;
    options.exclusive = true;
    return db::Table::open(folder, std::string(fileName), options);
}

// Rows of text values, one per field of `fields`, for the small tables.
void writeRows(const std::string& folder, std::string_view fileName, const std::vector<std::string>& fields,
               const std::vector<std::vector<std::string>>& rows) {
    // Each row is appended, filled field by field with setText and posted; numbers such as
    // MON_GOALS and TIER1_RMS are passed as text too.
    auto t = openExclusive(folder, fileName);
    for (const auto& row : rows) {
        t->append();
        // Pairs field i with value i and stops at the shorter list, so extra values are dropped
        // and fields past the row's end are left as append set them.
        for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i) t->setText(fields[i], row[i]);
        t->post();
    }
}

// Works for any array whose elements have code and description members, such as demo::Code and
// demo::RateCode; a rate code's rate is not included.
template <typename Codes>
std::vector<std::vector<std::string>> codeRows(const Codes& codes) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& c : codes) rows.push_back({std::string(c.code), std::string(c.description)});
    return rows;
}

// Fills the code and system tables in a fixed order, reporting "Filling NAME..." before each;
// every table must already exist, since openExclusive only opens.
void writeCodeTables(const std::string& folder, Date lastExport, const ProgressFn& progress) {
    auto say = [&](const char* name) {
        if (progress) progress(std::string("Filling ") + name + "...");
    };
    say("LOCINFO.DBF");
    const auto& h = demo::kLocation;
    writeRows(folder, "LOCINFO.DBF",
              {"LOCCODE", "LOCNAM", "RESTNAME", "LOCADDR", "LOCCITY", "LOCSTATE", "LOCZIP", "LOC_TYPE", "TIER1_RMS",
               "TIER2_RMS", "TIER3_RMS"},
              {{std::string(h.code), std::string(h.name), std::string(h.restaurant), std::string(h.address),
                std::string(h.city), std::string(h.state), std::string(h.zip), std::string(h.type),
                std::to_string(h.tier1), std::to_string(h.tier2), std::to_string(h.tier3)}});
    say("SYSTEM.DBF");
    // Seven values for seven fields: A for BACKUPTO, the five user field labels, then Y for
    // KEEP_FLDS; PROG_PATH is left unset.
    std::vector<std::string> system = {"A"};
    for (auto label : demo::kUserFieldLabels) system.emplace_back(label);
    system.push_back("Y");
    writeRows(folder, "SYSTEM.DBF",
              {"BACKUPTO", "USER_FLD1", "USER_FLD2", "USER_FLD3", "USER_FLD4", "USER_FLD5", "KEEP_FLDS"}, {system});
    say("MASTPER.DBF");
    std::vector<std::vector<std::string>> people;
    // Each row's values follow the field list below: hotel code, first name, last name, id, title,
    // e-mail.
    for (const auto& p : demo::kSalespeople)
        people.push_back({std::string(h.code), std::string(p.first), std::string(p.last), std::string(p.id),
                          std::string(p.title), std::string(p.email)});
    writeRows(folder, "MASTPER.DBF", {"LOCCODE", "SFIRST", "SLAST", "SALES_ID", "TITLE", "EMAIL"}, people);
    say("SALECODE.DBF");
    std::vector<std::vector<std::string>> types;
    // KEY_CODE is Y for call types worth 3 points or more, so VIS at 5 points gets Y and TEL at 1
    // point gets N.
    for (const auto& c : demo::kCallTypes)
        types.push_back({std::string(c.code), std::string(c.description), std::to_string(c.monthlyGoal),
                         std::to_string(c.points), c.points >= 3 ? "Y" : "N"});
    writeRows(folder, "SALECODE.DBF", {"SALE_CODE", "SALE_DESC", "MON_GOALS", "POINTS", "KEY_CODE"}, types);
    say("TRACCODE.DBF");
    writeRows(folder, "TRACCODE.DBF", {"TR_CODE", "TR_DESC"}, codeRows(demo::kTraceCodes));
    say("MASTSEG.DBF");
    std::vector<std::vector<std::string>> segments;
    for (const auto& s : demo::kSegments)
        segments.push_back({std::string(s.code), std::string(s.name), std::string(s.type)});
    writeRows(folder, "MASTSEG.DBF", {"SEGMENT", "SEGNAME", "TYPE"}, segments);
    say("RATECODE.DBF");
    writeRows(folder, "RATECODE.DBF", {"CODE", "DESC"}, codeRows(demo::kRateCodes));
    say("HOTELS2.DBF");
    // Relies on NONE being the last competitor, because pop_back drops whichever entry is last.
    auto hotels = codeRows(demo::kCompetitors);
    hotels.pop_back();  // "NONE" is a user code, not a hotel
    writeRows(folder, "HOTELS2.DBF", {"CODE", "DESC"}, hotels);
    say("TITLES.DBF");
    std::vector<std::vector<std::string>> titles, departments;
    for (auto t : demo::kTitles) titles.push_back({std::string(t)});
    for (auto d : demo::kDepartments) departments.push_back({std::string(d)});
    writeRows(folder, "TITLES.DBF", {"TITLE_NAME"}, titles);
    say("DEPTS.DBF");
    writeRows(folder, "DEPTS.DBF", {"DEP_NAME"}, departments);
    say("LETTERS.DBF");
    // The same call createWorkingDataFolder makes without demo data, so a demo folder gets the
    // sample letters too.
    addSampleLetters(folder);
    // Index n - 1 holds the rows of UFILEn, in the order of kUserFieldLabels: Industry, Lead
    // Source, Region, Potential, Competitor.
    const std::array<std::vector<std::vector<std::string>>, 5> userCodes = {
        codeRows(demo::kIndustries), codeRows(demo::kLeadSources), codeRows(demo::kRegions),
        codeRows(demo::kPotentials), codeRows(demo::kCompetitors)};
    for (int n = 1; n <= 5; ++n) {
        const std::string d = std::to_string(n);
        if (progress) progress("Filling UFILE" + d + ".DBF...");
        // For n = 4 this writes kPotentials into UFILE4.DBF, fields U_CODE4 and U_NAME4.
        writeRows(folder, "UFILE" + d + ".DBF", {"U_CODE" + d, "U_NAME" + d}, userCodes[n - 1]);
    }
    say("BKUPDATE.DBF");
    // The last export date goes in as text in the dtos() form; the same lastExport also feeds each
    // record's EXPORTED stamp through stampEntered.
    writeRows(folder, "BKUPDATE.DBF", {"EXPDATE"}, {{lastExport.dtos()}});
}

// The program's own user: completes traces, enters tracking records.
const std::string kSalesId = "XXX";
// The LOCCODE of every business record written here, copied from the hotel's code.
const std::string kLocCode(demo::kLocation.code);

// Stamps of a record entered in a window, as the windows write them.
void stampEntered(db::Table& t, Date added, Date modified, Date lastExport) {
    // ADDED and MODIFIED take the given dates; EXPORTED comes from demo::exportedStamp of the
    // modification date and the last export date.
    t.setDate("ADDED", added);
    t.setDate("MODIFIED", modified);
    t.setDate("EXPORTED", demo::exportedStamp(modified, lastExport));
}

void setUserCodes(db::Table& t, const demo::Account& a) {
    // a.userCodes[0] to [4] go to U_CODE1 to U_CODE5, so every record of one account carries the
    // same user codes.
    for (int n = 0; n < 5; ++n) t.setText("U_CODE" + std::to_string(n + 1), a.userCodes[n]);
}

// One ACCOUNT record per account, with its first contact as the main contact on the account
// itself; each account must have at least one contact, since front() is read without a check.
void writeAccounts(const std::string& folder, const demo::Hotel& h) {
    auto t = openExclusive(folder, "ACCOUNT.DBF");
    for (const auto& a : h.accounts) {
        const auto& boss = a.contacts.front();
        t->append();
        t->setText("LOCCODE", kLocCode);
        t->setText("FILE_CODE", a.fileCode);
        t->setText("CORP_NO", a.corpNo);
        t->setText("COMPANY_ID", a.companyId);
        t->setText("ACCT_NAME", a.name);
        t->setText("ADDR1", a.addr1);
        t->setText("ADDR2", a.addr2);
        t->setText("CITY", a.city);
        t->setText("STATE", a.state);
        t->setText("ZIP", a.zip);
        t->setText("COUNTRY", a.country);
        t->setText("C_SAL", boss.salutation);
        t->setText("C_FIRST", boss.first);
        t->setText("C_LAST", boss.last);
        t->setText("C_TITLE", boss.title);
        t->setText("PHONE", a.phone);
        t->setText("FAX", a.fax);
        t->setText("SALES_ID", a.salesId);
        t->setText("SEGMENT", a.segment);
        setUserCodes(*t, a);
        t->setDate("LAST_CALL", a.lastCall);
        t->setDate("NEXT_TRACE", a.nextTrace);
        t->setDate("LAST_BOOK", a.lastBook);
        t->setNumber("LAST_RMS", a.lastRooms);
        t->setNumber("LAST_REV", a.lastRevenue);
        t->setText("LAST_EVENT", a.eventNo);
        t->setNumber("YTD_ROOMS", static_cast<double>(a.ytdRooms));
        t->setNumber("YTD_RMREV", a.ytdRevenue);
        // The average rate is year-to-date revenue over rooms, or 0 when there are no rooms: 10
        // rooms and 1490 revenue give 149.
        t->setNumber("YTD_ADR", a.ytdRooms ? a.ytdRevenue / static_cast<double>(a.ytdRooms) : 0.0);
        t->setText("ACCT_STAT", "A");
        t->setText("WEBSITE", a.website);
        t->setText("EMAIL", a.email);
        // CREATED, ADDED and MODIFIED all take the creation date.
        t->setDate("CREATED", a.created);
        t->setDate("ADDED", a.created);
        t->setDate("MODIFIED", a.created);
        // Only XSTY accounts get a memo.
        if (a.segment == "XSTY") t->setText("MEMO", "Relocation account: books 30-night stays, billed monthly.");
        t->post();
    }
}

// One CONTACTS record per contact, repeating its account's address, segment and codes on each one.
void writeContacts(const std::string& folder, const demo::Hotel& h) {
    auto t = openExclusive(folder, "CONTACTS.DBF");
    for (const auto& a : h.accounts) {
        for (const auto& p : a.contacts) {
            t->append();
            t->setText("LOCCODE", kLocCode);
            t->setText("FILE_CODE", a.fileCode);
            t->setText("CORP_NO", a.corpNo);
            t->setText("CO_ID", a.companyId);
            t->setText("SEGMENT", a.segment);
            t->setText("ACCT_NAME", a.name);
            t->setText("ADDR1", a.addr1);
            t->setText("ADDR2", a.addr2);
            t->setText("CITY", a.city);
            t->setText("STATE", a.state);
            t->setText("ZIP", a.zip);
            t->setText("COUNTRY", a.country);
            setUserCodes(*t, a);
            // DEC_MAKER and BOOKER are always opposite: a decision maker is written as no booker,
            // and any other contact as a booker.
            t->setText("DEC_MAKER", p.decisionMaker ? "Y" : "N");
            t->setText("BOOKER", p.decisionMaker ? "N" : "Y");
            t->setText("DEPT", p.department);
            t->setText("C_SAL", p.salutation);
            t->setText("C_FIRST", p.first);
            t->setText("C_LAST", p.last);
            t->setText("C_TITLE", p.title);
            t->setText("C_PHONE", p.phone);
            t->setText("C_EXT", p.ext);
            t->setText("SALES_ID", a.salesId);
            t->setText("C_BIRTH", p.birthday);
            t->setText("EMAIL", p.email);
            t->setDate("ADDED", a.created);
            t->setDate("MODIFIED", a.created);
            t->post();
        }
    }
}

// One SALECALL record per call; c.account indexes h.accounts and c.contact indexes that account's
// contacts, so both must be in range.
void writeCalls(const std::string& folder, const demo::Hotel& h) {
    auto t = openExclusive(folder, "SALECALL.DBF");
    for (const auto& c : h.calls) {
        const auto& a = h.accounts[c.account];
        const auto& p = a.contacts[c.contact];
        t->append();
        t->setText("LOCCODE", kLocCode);
        t->setText("FILE_CODE", a.fileCode);
        t->setDate("DATE", c.date);
        t->setText("ACCT_NAME", a.name);
        t->setText("C_SAL", p.salutation);
        t->setText("C_FIRST", p.first);
        t->setText("C_LAST", p.last);
        t->setText("C_PHONE", p.phone);
        t->setText("C_EXT", p.ext);
        t->setText("C_TITLE", p.title);
        t->setText("ADDR1", a.addr1);
        t->setText("ADDR2", a.addr2);
        t->setText("CITY", a.city);
        t->setText("STATE", a.state);
        t->setText("ZIP", a.zip);
        t->setText("EMAIL", p.email);
        setUserCodes(*t, a);
        t->setText("EVENT_NO", c.eventNo);
        // c.type indexes kCallTypes; only the three-letter code is stored.
        t->setText("CALL_TYPE", std::string(demo::kCallTypes[c.type].code));
        t->setText("SALES_ID", a.salesId);
        t->setText("SEGMENT", a.segment);
        t->setDate("TRACE", c.trace);
        t->setText("TRACE_CODE", c.traceCode);
        t->setText("MEMO", c.memo);
        // ADDED is the call's own date, and MODIFIED is the call's modification date.
        stampEntered(*t, c.date, c.modified, h.lastExport);
        // Each call counts once; ADD_METH, SOURCE and POSTED_BY take the same fixed values on
        // every call.
        t->setNumber("CALLCOUNT", 1);
        t->setText("ADD_METH", "M");
        t->setText("SOURCE", "SL");
        t->setText("POSTED_BY", "999");
        t->setText("KEY", c.key);
        t->post();
    }
}

// One TRACES record per trace, with contact and account found by index as in writeCalls; the
// trace's own salesId is written, not the account's.
void writeTraces(const std::string& folder, const demo::Hotel& h) {
    auto t = openExclusive(folder, "TRACES.DBF");
    for (const auto& tr : h.traces) {
        const auto& a = h.accounts[tr.account];
        const auto& p = a.contacts[tr.contact];
        t->append();
        t->setText("LOCCODE", kLocCode);
        t->setText("EVENT_NO", tr.eventNo);
        t->setText("FILE_CODE", a.fileCode);
        t->setText("TRACE_CODE", tr.code);
        t->setDate("TRACE_DATE", tr.date);
        t->setText("TRACE_DESC", tr.description);
        t->setText("C_FIRST", p.first);
        t->setText("C_LAST", p.last);
        t->setText("C_PHONE", p.phone);
        t->setText("C_EXT", p.ext);
        t->setText("SALES_ID", tr.salesId);
        t->setText("STATUS", tr.status);
        // The completion date and completer are set only for status C, and every completed trace
        // is credited to XXX.
        if (tr.status == "C") {
            t->setDate("COMP_DATE", tr.completed);
            t->setText("COMP_BY", kSalesId);
        }
        setUserCodes(*t, a);
        stampEntered(*t, tr.added, tr.modified, h.lastExport);
        t->setText("ADD_METH", tr.addMethod);
        t->setText("MEMO", tr.memo);
        t->setText("ACCT_NAME", a.name);
        t->setText("C_SAL", p.salutation);
        t->setText("ADDR1", a.addr1);
        t->setText("ADDR2", a.addr2);
        t->setText("CITY", a.city);
        t->setText("STATE", a.state);
        t->setText("ZIP", a.zip);
        t->setText("EMAIL", p.email);
        t->setText("C_FAX", a.fax);
        t->setText("KEY", tr.key);
        t->post();
    }
}

// One SALES record per stay; s.rateCode indexes kRateCodes and s.account indexes h.accounts.
void writeTracking(const std::string& folder, const demo::Hotel& h) {
    auto t = openExclusive(folder, "SALES.DBF");
    for (const auto& s : h.stays) {
        const auto& a = h.accounts[s.account];
        const auto& rate = demo::kRateCodes[s.rateCode];
        // Filled by a linear search of kSegments for the account's segment; SEG_TYPE stays empty
        // when no segment matches.
        std::string_view segmentType;
        for (const auto& seg : demo::kSegments)
            if (seg.code == a.segment) segmentType = seg.type;
        t->append();
        t->setText("LOCCODE", kLocCode);
        t->setDate("DATE", s.date);
        // Departure is the stay date plus nights: a stay dated the 3rd with 2 nights departs on
        // the 5th.
        t->setDate("DEP_DATE", s.date.addDays(s.nights));
        t->setText("SEGMENT", a.segment);
        t->setText("SOURCE", "SL");
        t->setText("SEG_TYPE", std::string(segmentType));
        t->setText("CORP_NO", a.corpNo);
        // A negative booker means none, and BOOKER_NO is left unset; otherwise it gets the booking
        // account's CORP_NO.
        if (s.booker >= 0) t->setText("BOOKER_NO", h.accounts[s.booker].corpNo);
        t->setText("COMPANY_ID", a.companyId);
        t->setNumber("ROOMS", s.rooms);
        t->setNumber("RATE", s.rate);
        // Room revenue is rooms times rate and is not multiplied by nights: 2 rooms at 149 give
        // 298.
        t->setNumber("RMREV", s.rooms * s.rate);
        t->setText("SALES_ID", a.salesId);
        setUserCodes(*t, a);
        t->setText("STATE", a.state);
        t->setText("ZIP", a.zip);
        t->setText("USER", kSalesId);
        t->setText("RATE_CODE", std::string(rate.code));
        t->setText("RATE_TIER", s.tier);
        t->setText("POST_METH", "M");
        t->setText("KEY", s.key);
        // ADDED and MODIFIED are both the stay date.
        stampEntered(*t, s.date, s.date, h.lastExport);
        t->setText("ADD_METH", "M");
        // EXTSTAY is Y exactly when the stay's rate code is XST.
        t->setText("EXTSTAY", rate.code == "XST" ? "Y" : "N");
        t->post();
    }
}

// One GROUPS record per kGroupEvents entry, not scaled by DemoScale; g.account indexes h.accounts,
// so there must be more accounts than the largest index, 22.
void writeGroups(const std::string& folder, const demo::Hotel& h) {
    auto t = openExclusive(folder, "GROUPS.DBF");
    for (const auto& g : demo::kGroupEvents) {
        const auto& a = h.accounts[g.account];
        const auto& p = a.contacts.front();
        // Arrival is counted from today; the Annual Sales Kickoff, with offset -35, arrived five
        // weeks ago.
        const Date arrival = h.today.addDays(g.arrivalOffset);
        // Estimated revenue covers every room-night: 45 rooms × 3 nights × 139 = 18765.
        const double revenue = g.rooms * g.nights * g.rate;
        t->append();
        t->setText("LOCCODE", kLocCode);
        t->setText("FILE_CODE", a.fileCode);
        t->setText("EVENT_NO", a.eventNo);
        t->setText("COMPANY_ID", a.companyId);
        t->setText("ACCT_NAME", a.name);
        t->setText("BOOK_NAME", std::string(g.name));
        t->setText("ADDR1", a.addr1);
        t->setText("ADDR2", a.addr2);
        t->setText("CITY", a.city);
        t->setText("STATE", a.state);
        t->setText("ZIP", a.zip);
        t->setText("COUNTRY", a.country);
        t->setText("CON1_SAL", p.salutation);
        t->setText("CON1_FIRST", p.first);
        t->setText("CON1_LAST", p.last);
        t->setText("CON1_PHONE", p.phone);
        t->setText("CON1_TITLE", p.title);
        t->setText("EMAIL", p.email);
        t->setDate("ARR_DATE", arrival);
        t->setDate("DEP_DATE", arrival.addDays(g.nights));
        t->setNumber("SING_RATE", g.rate);
        t->setNumber("MULT_RATE", g.rate + 20);
        t->setNumber("AV_RATE", g.rate);
        t->setNumber("EST_RM_REV", revenue);
        // The group belongs to the last salesperson, the catering manager, with the account's
        // owner as second.
        t->setText("SALES_ID", std::string(demo::kSalespeople.back().id));
        t->setText("SALES_ID2", a.salesId);
        t->setText("SEGMENT", std::string(g.segment));
        t->setText("STATUS", std::string(g.status));
        // The decision, cut-off and booking dates lie 45, 21 and 120 days before arrival.
        t->setDate("DECISION", arrival.addDays(-45));
        t->setDate("CUT_DATE", arrival.addDays(-21));
        t->setNumber("RM_BLOCK", g.rooms);
        t->setNumber("ORIG_BLOCK", g.rooms);
        // Guests are 1.5 per room in integer arithmetic, so 25 rooms give 37.
        t->setNumber("GUESTS", g.rooms * 3 / 2);
        t->setNumber("TOT_RMRENT", revenue);
        t->setNumber("TOT_AVRENT", g.rate);
        t->setDate("BOOK_DATE", arrival.addDays(-120));
        // The memo says "night" for one night and "nights" otherwise, so the Holiday Gala Dinner
        // memo reads "Block of 25 rooms for 1 night; ...".
        t->setText("MEMO", "Block of " + std::to_string(g.rooms) + " rooms for " + std::to_string(g.nights) +
                               (g.nights == 1 ? " night" : " nights") + "; meeting room and coffee breaks daily.");
        t->post();
    }
}

}  // namespace

DemoSummary fillDemoData(const std::string& dataFolder, Date today, const ProgressFn& progress,
                         const DemoScale& scale) {
    // The whole hotel is built in memory first from today and scale; then the code tables and the
    // business tables are written in a fixed order.
    const demo::Hotel h = demo::makeHotel(today, scale);
    writeCodeTables(dataFolder, h.lastExport, progress);
    auto say = [&](const char* name) {
        if (progress) progress(std::string("Filling ") + name + "...");
    };
    say("ACCOUNT.DBF");
    writeAccounts(dataFolder, h);
    say("CONTACTS.DBF");
    writeContacts(dataFolder, h);
    say("SALECALL.DBF");
    writeCalls(dataFolder, h);
    say("TRACES.DBF");
    writeTraces(dataFolder, h);
    say("SALES.DBF");
    writeTracking(dataFolder, h);
    say("GROUPS.DBF");
    writeGroups(dataFolder, h);

    // The counts come from the in-memory hotel, not from reading the tables back; groups is always
    // the six group events, whatever the scale.
    DemoSummary summary;
    summary.accounts = static_cast<int>(h.accounts.size());
    for (const auto& a : h.accounts) summary.contacts += static_cast<int>(a.contacts.size());
    summary.calls = static_cast<int>(h.calls.size());
    summary.traces = static_cast<int>(h.traces.size());
    // Open traces are those with status O; completed ones carry C.
    summary.openTraces = static_cast<int>(
        std::count_if(h.traces.begin(), h.traces.end(), [](const demo::Trace& t) { return t.status == "O"; }));
    summary.tracking = static_cast<int>(h.stays.size());
    summary.groups = static_cast<int>(demo::kGroupEvents.size());
    return summary;
}

}  // namespace vv::data
