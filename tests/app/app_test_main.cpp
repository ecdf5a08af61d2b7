// The desktop suite's process: fresh settings, temporary and runtime
// directories, the offscreen platform unless another one is asked for, one
// QApplication and the recording services object.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include <filesystem>
#include <string>

#include "widgets/accessible_texts.h"
#include "widgets/picture.h"
#include "widgets/screen_fit.h"
#include "widgets/look.h"
#include "app_test_support.h"
#include "test_support.h"

int main(int argc, char** argv) {
    // Test discovery runs this binary without the test environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string base = (std::filesystem::temp_directory_path() / "tamsora-app-tests-XXXXXX").string();
    if (mkdtemp(base.data())) {
        const std::filesystem::path root(base);
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "run");
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
        setenv("TMPDIR", base.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    }
    QApplication app(argc, argv);
    InitResources();
    // The classic look, whose fixed colours the drawing tests read; the
    // default look's tests apply it themselves.
    ApplyLook(true);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        TScreenFit screenFit;
        TAccessibleTexts accessibleTexts;
        TRecordingQtContext context;
        SetAppTestContext(&context);
        // What the suite's helpers make (takes, windows) gets these services.
        const TScopedTestServices installed(context);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return result;
}
