#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

// LV2_PATH and LADSPA_PATH of one test: a directory each under root, with
// links to a few plug-ins that scripts/setup.sh installs and to the test
// plug-ins of the build (TAMSORA_TEST_PLUGINS, an LV2 bundle whose binary is
// a LADSPA library too). A scan of them takes a few milliseconds.
class TPluginDirs {
public:
    explicit TPluginDirs(const std::filesystem::path& root) : lv2(root / "lv2"), ladspa(root / "ladspa") {
        namespace fs = std::filesystem;
        fs::create_directories(lv2);
        fs::create_directories(ladspa);
        // core.lv2 and units.lv2 name the plug-in classes and the units.
        for (const char* bundle :
             {"core.lv2", "units.lv2", "amp-swh.lv2", "dpl.lv2", "fast_lookahead_limiter-swh.lv2", "single_para-swh.lv2",
              "nodelay.lv2"})
            fs::create_directory_symlink(fs::path("/usr/lib/lv2") / bundle, lv2 / bundle);
        for (const char* library : {"amp.so", "fast_lookahead_limiter_1913.so", "caps.so"})
            fs::create_symlink(fs::path("/usr/lib/ladspa") / library, ladspa / library);
        const fs::path tests = TAMSORA_TEST_PLUGINS;
        fs::create_directory_symlink(tests, lv2 / tests.filename());
        fs::create_symlink(tests / "tamsora-test-plugins.so", ladspa / "tamsora-test-plugins.so");
        setenv("LV2_PATH", lv2.c_str(), 1);
        setenv("LADSPA_PATH", ladspa.c_str(), 1);
    }
    ~TPluginDirs() {
        unsetenv("LV2_PATH");
        unsetenv("LADSPA_PATH");
    }

    const std::filesystem::path lv2;
    const std::filesystem::path ladspa;
};
