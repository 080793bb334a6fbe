// Input-test fixtures that open a record window over a small data folder:
// the sales calls window (tests/calls/calls_fixture.h) and the tracking
// window (tests/tracking/tracking_fixture.h).
#pragma once

#include "calls/calls_fixture.h"
#include "calls/sales_calls_window.h"
#include "input/input_fixture.h"
#include "shared/record_grid.h"
#include "tracking/tracking_fixture.h"
#include "tracking/tracking_window.h"

namespace vv::test {

class CallsWindowInput : public InputTest {
protected:
    // The calls window over the calls fixture, its grid focused.
    calls::TSalesCalls* openCalls() {
        makeCallsFolder(dir_.str());
        calls::TSalesCalls* w = calls::OpenSalesCalls(*area_, "File_Code = ''", programServices());
        activate(w);
        EXPECT_TRUE(focusOn(w->grid()));
        return w;
    }
};

class TrackingWindowInput : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        if (IsSkipped()) return;
        shared::settings().DataFolder = folder_.str() + "/";
        shared::settings().LocCode = "HOTEL";
        shared::settings().KeepFields = "Y";
    }

    // The tracking window over the tracking fixture, its grid focused.
    tracking::TTracking* openTracking() {
        tracking::OpenTracking(*area_, programServices());
        auto* w = qobject_cast<tracking::TTracking*>(area_->subWindowList().back()->widget());
        if (!w) return nullptr;
        activate(w);
        EXPECT_TRUE(focusOn(w->grid()));
        return w;
    }

    // OK while adding: the next record comes up at once, and Cancel ends it.
    void okThenEndAdding(tracking::TTracking* w) {
        alt('o');
        settle();
        EXPECT_TRUE(w->inEntryMode()) << "the next record follows at once";
        alt('c');
        settle();
        EXPECT_FALSE(w->inEntryMode());
    }

    TrackingFolder folder_;
};

}  // namespace vv::test
