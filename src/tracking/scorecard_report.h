// The scorecard on paper: one line per account with this year's and last
// year's production, the change, the last call and next trace, the flags,
// and the totals at the end, then the production chart; landscape, on the
// shared report renderer.
#pragma once

#include <optional>

#include <QString>

#include "shared/report_document.h"
#include "tracking/account_scorecard.h"
#include "tracking/production_chart.h"

namespace vv::tracking {

// `chart`: the one the window shows; none: the totals of the rows printed.
shared::Report scorecardReport(const Scorecard& card, const QString& hotelName, const QString& selectionText = {},
                               std::optional<ProductionChart> chart = std::nullopt);

}  // namespace vv::tracking
