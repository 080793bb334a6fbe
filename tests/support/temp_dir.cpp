#include "support/temp_dir.h"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

namespace vv::test {

TempDir::TempDir() {
    // A fresh name tried until one is free: mkdtemp's promise without POSIX.
    static std::mt19937_64 random(std::random_device{}());
    // VV_TEST_TMP: a short base where the system's is long (Wine's), as
    // SYSPATH.DBF holds a folder in 50 characters.
    const char* chosen = std::getenv("VV_TEST_TMP");
    const auto base = chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
    if (chosen && *chosen) std::filesystem::create_directories(base);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = base / ("vvtest-" + std::to_string(random() % 1000000000000ULL));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string fixturePath(const std::string& relative) { return std::string(VV_TEST_DATA_DIR) + "/" + relative; }

}  // namespace vv::test
