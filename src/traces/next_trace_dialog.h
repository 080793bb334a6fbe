// "Next Trace": after a trace is done and its call logged, one key picks
// when to follow up with the same contact: tomorrow, in 3 days, in a week,
// in a month, the next office day, or not at all (also Escape). Each
// choice shows the date it gives.
#pragma once

#include <QDialog>

#include "db/date.h"
#include "traces/follow_up.h"

class QPushButton;

namespace vv::traces {

class NextTraceDialog : public QDialog {
    Q_OBJECT
public:
    // `contact` names whom the next trace is for ("Jane Doe, Acme Travel").
    NextTraceDialog(const QString& contact, db::Date today, const OfficeDays& days, QWidget* parent = nullptr);

    FollowUp choice() const { return choice_; }
    QPushButton* buttonFor(FollowUp choice) const;

protected:
    // The accelerator letters work with or without Alt.
    void keyPressEvent(QKeyEvent* event) override;

private:
    FollowUp choice_ = FollowUp::None;
};

// Shows the dialog modally; None when the user chose none or closed it.
FollowUp askNextTrace(QWidget* parent, const QString& contact, db::Date today, const OfficeDays& days);

}  // namespace vv::traces
