/*
 * Opens and checks the lookup's table, answers the search box with the longest prefix that locates
 * a record, and gives the picked value. The table's name decides whether there is a search box and
 * whether rows may be deleted. Name checks compare in capitals without a .DBF ending, so
 * "account", "Account.dbf" and "ACCOUNT" count alike.
 */
#include "shared/lookup_session.h"

#include <algorithm>
#include <cctype>

#include "data/open_table.h"
#include "data/catalogue.h"

namespace vv::shared {

namespace {

// Each byte goes through unsigned char so bytes above 127 are never passed to toupper as negative
// values.
std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The table's name as the folder lists it, without ".DBF", in capitals.
std::string tableOf(std::string_view tableName) {
    std::string name = upper(tableName);
    if (name.ends_with(".DBF")) name.resize(name.size() - 4);
    return name;
}

bool isAccountTable(std::string_view tableName) { return tableOf(tableName) == "ACCOUNT"; }

// Accounts and contacts belong to the full edition; this program reads them only.
bool isKeptByTheFullEdition(std::string_view tableName) {
    const std::string name = tableOf(tableName);
    return name == "ACCOUNT" || name == "CONTACTS" || name == "CONTACT";
}

}  // namespace

LookupSession::LookupSession(const std::string& folder, const LookupRequest& request)
    : request_(request),
      hasSearchBox_(isAccountTable(request.tableName)),
      deletesRows_(!isKeptByTheFullEdition(request.tableName)) {
    table_ = data::openTable(folder, request_.tableName);
    if (!request_.indexName.empty()) table_->setIndexName(request_.indexName);
    // field() is called only as a check, so an unknown return or column field throws here rather
    // than later in the grid. Blank column names are skipped.
    if (request_.returnField != kReturnRecno) table_->field(request_.returnField);
    for (const std::string& f : request_.fields)
        if (!f.empty()) table_->field(f);
    if (!request_.filter.empty()) table_->setFilter(request_.filter);
    table_->first();
}

std::string LookupSession::search(std::string typed) {
    if (typed.empty()) {
        table_->first();
        return typed;
    }
    std::string kept = longestMatchingPrefix(
        std::move(typed), [this](std::string_view prefix) { return table_->locate(searchField(), prefix); });
    if (kept.empty()) table_->first();
    return kept;
}

std::string LookupSession::currentValue() const {
    if (request_.returnField == kReturnRecno) return std::to_string(table_->recno());
    return table_->getText(request_.returnField);
}

LookupGridGeometry LookupSession::gridGeometry(const std::vector<int>& columnWidths) {
    LookupGridGeometry g;
    // The sum is kept in long long so that many wide columns cannot overflow before the cap.
    // Widths of 300 and 250 give 590, capped to 500: room 50, left 25. A width of 499 gives room
    // 51 and left 25, which is odd, so left becomes 26.
    long long sum = 40;
    for (int w : columnWidths) sum += w;
    g.width = static_cast<int>(std::min<long long>(sum, 500));
    const int room = 550 - g.width;  // at least 50
    g.left = room / 2;
    if (room % 2 != 0 && g.left % 2 != 0) ++g.left;
    return g;
}

std::string LookupSession::longestMatchingPrefix(std::string typed,
                                                 const std::function<bool(std::string_view)>& matches) {
    // With "ab" followed by the two bytes 0xC3 0xA9, the inner loop drops 0xA9 and pop_back drops
    // 0xC3, leaving "ab". The size > 1 guard leaves a byte for that final pop_back.
    while (!typed.empty() && !matches(typed)) {
        // Take off one whole character: continuation bytes first, then its lead byte.
        while (typed.size() > 1 && (static_cast<unsigned char>(typed.back()) & 0xC0) == 0x80) typed.pop_back();
        typed.pop_back();
    }
    return typed;
}

}  // namespace vv::shared
