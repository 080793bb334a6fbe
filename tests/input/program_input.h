// Input tests of the whole program: its main window over a demo hotel,
// started as main() starts it, its menus opening the program's windows.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include <QSignalSpy>

#include "app/main_window.h"
#include "app/program_windows.h"
#include "app/window_openers.h"
#include "data/system_tables.h"
#include "input/input_fixture.h"

namespace vv::test {

class ProgramInput : public InputTest {
protected:
    void TearDown() override {
        if (saved_) app::windowOpeners() = *saved_;
        InputTest::TearDown();
    }

    // The main window, started and active, with `services`; null when
    // start-up failed.
    std::unique_ptr<app::TMain> startProgram(const shared::WindowServices& services) {
        const std::string program = dir_.file("program") + "/";
        const std::string data = dir_.file("data") + "/";
        std::filesystem::create_directories(program);
        makeDemoFolder(data);
        data::writeSysPath(program, data, data + "letters/");
        shared::settings() = shared::Settings{};
        saved_ = app::windowOpeners();
        app::plugInProgramWindows(app::windowOpeners());
        auto main = std::make_unique<app::TMain>(shared::StartupPlaces{dir_.file("work") + "/", program}, services);
        QSignalSpy finished(main.get(), &app::TMain::startupFinished);
        main->resize(1280, 1000);
        main->show();
        if (!finished.wait(20000)) return nullptr;
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get())) return nullptr;
        return main;
    }
    std::unique_ptr<app::TMain> startProgram() { return startProgram(programServices()); }

private:
    std::optional<app::WindowOpeners> saved_;
};

}  // namespace vv::test
