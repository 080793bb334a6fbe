// Done & Next (F9) in the traces window: completes the highlighted open
// trace, hands over to the quick call form as Complete does and, once the
// call is stored, offers the next trace for the same contact (a form left
// without storing a call re-opens the trace); then the
// highlight moves to the open trace that followed the completed one, ready
// for the next F9. The quick call form is a window of its own, so the loop
// goes on when it has closed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QObject>

#include "shared/call_prefill.h"

namespace vv::traces {

class TTraces;

class DoneAndNext : public QObject {
    Q_OBJECT
public:
    explicit DoneAndNext(TTraces& window);

    void run();

private:
    struct Loop {
        uint32_t done = 0;            // the completed trace
        std::vector<uint32_t> after;  // the rows that followed it
        int row = 0;                  // its row
    };
    // Once the quick call form has gone: with the call it stored, the next
    // trace and the account's next trace; without, the trace re-opened.
    void finish(const Loop& loop, const std::optional<shared::AddCallPrefill>& call);
    void backToList(const Loop& loop, bool onTheSameTrace);
    void landAfter(const Loop& loop);

    TTraces& window_;
};

}  // namespace vv::traces
