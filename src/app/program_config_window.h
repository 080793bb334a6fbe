// The Configure Program window: the hotel's location, the backup drive and
// the data and letters folders in one form, and this program's own closed
// days and label paper. The rules are ProgramConfig's and
// program_preferences_form.h's; this window only shows them. An MDI child that frees itself when closed.
#pragma once

#include <map>

#include <QWidget>

#include "app/program_config.h"
#include "shared/window_services.h"

class QComboBox;
class QLineEdit;

namespace vv::app {

class TProgramConfig : public QWidget {
    Q_OBJECT
public:
    // `services`: the boxes it says a problem with.
    TProgramConfig(shared::Settings& settings, shared::WindowServices services, QWidget* parent = nullptr);

    QLineEdit* editFor(ConfigField field) const { return edits_.at(field); }
    QLineEdit* closedDaysEdit() const { return closedDays_; }
    QComboBox* labelPaperBox() const { return labelPaper_; }

private:
    void load();
    void chooseFolder(ConfigField field);
    void okClicked();  // OKButton

    ProgramConfig rules_;
    shared::WindowServices services_;
    std::map<ConfigField, QLineEdit*> edits_;
    QLineEdit* closedDays_ = nullptr;
    QComboBox* labelPaper_ = nullptr;
    std::string programFolder_;  // where the program's settings file lies
};

}  // namespace vv::app
