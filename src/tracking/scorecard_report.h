// The scorecard on paper: one line per account with this year's and last
// year's production, the change, the last call and next trace, the flags,
// and the totals at the end; landscape, on the shared report renderer.
#pragma once

#include <QString>

#include "shared/report_document.h"
#include "tracking/account_scorecard.h"

namespace vv::tracking {

shared::Report scorecardReport(const Scorecard& card, const QString& hotelName, const QString& selectionText = {});

}  // namespace vv::tracking
