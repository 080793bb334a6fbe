// main() of the engine's and data layer's test programs: a child started
// again as a new process (see support/child_process.h) runs its body;
// otherwise GoogleTest runs the tests.
#include <gtest/gtest.h>

#include "db/process_end.h"
#include "support/child_process.h"

int main(int argc, char** argv) {
    if (const int code = vv::test::runChildIfAsked(argc, argv); code >= 0) return vv::db::endProcess(code);
    ::testing::InitGoogleTest(&argc, argv);
    return vv::db::endProcess(RUN_ALL_TESTS());
}
