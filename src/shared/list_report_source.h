// What a report of a record window's list reads: the data folder, the
// list's order and filter, the hotel's name and the filter's four heading
// lines. The call and trace reports take it with their own defaults.
#pragma once

#include <array>
#include <string>

#include <QDate>
#include <QString>

namespace vv::shared {

struct ListReportSource {
    std::string folder;               // the data folder
    std::string indexName;            // the order of the records
    std::string filter;               // xBase; empty: every record
    QString hotelName;                // LocName
    std::array<QString, 4> headings;  // as the filter dialog wrote them
    QDate printed = QDate::currentDate();
};

}  // namespace vv::shared
