// main() of the Qt test programs: one QApplication for the whole run
// (offscreen unless a platform is set), then GoogleTest; or a child's body.
#include <QApplication>

#include <gtest/gtest.h>

#include "db/process_end.h"
#include "support/child_process.h"

namespace {

int runTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) {
    // A child started for a test of several users runs its body, not the tests.
    if (const int code = vv::test::runChildIfAsked(argc, argv); code >= 0) return vv::db::endProcess(code);
    return vv::db::endProcess(runTests(argc, argv));
}
