// The Locate Data dialog: asks for the data folder when start-up cannot find
// it. The rules are LocateData's; this window only shows them.
#pragma once

#include <QDialog>

#include "app/locate_data.h"

class QLineEdit;
class QPushButton;

namespace vv::app {

class TLocateData : public QDialog {
    Q_OBJECT
public:
    TLocateData(shared::Settings& settings, const std::string& programFolder, QWidget* parent = nullptr);

private:
    void chooseFolder();  // BitBtn1
    void okClicked();     // BitBtn2
    // A first start: a new, empty data folder the user picks, or the demo
    // hotel in ~/VekVoro; either is made, then taken as with OK.
    void createNewFolder();
    void openDemo();
    void takeNewFolder(std::string folder, bool demo);

    LocateData rules_;
    QLineEdit* edit_ = nullptr;  // Edit1
};

}  // namespace vv::app
