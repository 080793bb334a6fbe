// Input tests of the whole program: its main window over a demo hotel,
// started as a user starts it, its menus opening the program's windows.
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

class ProgramInputTest : public InputTest {
protected:
    void TearDown() override {
        if (savedOpeners_) app::windowOpeners() = *savedOpeners_;
        InputTest::TearDown();
    }

    // Started and active; null when start-up failed.
    std::unique_ptr<app::TMain> startProgram() {
        const std::string program = dir_.file("program") + "/";
        const std::string data = dir_.file("data") + "/";
        std::filesystem::create_directories(program);
        makeDemoFolder(data);
        data::writeSysPath(program, data, data + "letters/");
        shared::settings() = shared::Settings{};
        savedOpeners_ = app::windowOpeners();
        app::plugInProgramWindows(app::windowOpeners());
        auto main =
            std::make_unique<app::TMain>(shared::StartupPlaces{dir_.file("work") + "/", program}, programServices());
        QSignalSpy finished(main.get(), &app::TMain::startupFinished);
        main->resize(1280, 1000);
        main->show();
        if (!finished.wait(20000)) return nullptr;
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get())) return nullptr;
        return main;
    }

private:
    std::optional<app::WindowOpeners> savedOpeners_;
};

}  // namespace vv::test
