// Every test process gets its own temporary and settings directories, and
// the recording services object.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

// Each test gets a recorder of its own.
class TFreshContext : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { StartTestContext(); }
    void OnTestEnd(const ::testing::TestInfo&) override { EndTestContext(); }
};

}  // namespace

int main(int argc, char** argv) {
    std::string base = (std::filesystem::temp_directory_path() / "tamsora-tests-XXXXXX").string();
    if (mkdtemp(base.data())) {
        std::filesystem::create_directories(std::filesystem::path(base) / "config");
        setenv("TMPDIR", base.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (std::filesystem::path(base) / "config").c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshContext);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return result;
}
