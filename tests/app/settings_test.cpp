#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_test_support.h"
#include "core/profile.h"
#include "view/settings.h"
#include "test_support.h"

namespace {

// Replaces what the file held, since ofstream truncates by default. The directories are made first
// because a stream does not create them, and the unnamed stream closes at the end of its
// statement, so the text can be read back at once.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The result of profile.Load() is not looked at: a missing file leaves the profile without values,
// and the settings then come out as the defaults.
TSettings LoadFrom(const std::filesystem::path& path) {
    TProfile profile(path);
    profile.Load();
    TSettings settings;
    settings.Load(profile);
    return settings;
}

using TSettingsTest = TAppTest;

TEST_F(TSettingsTest, MissingFileGivesTheDefaults) {
    TTempDir dir;
    const TSettings s = LoadFrom(dir / "tamso.ini");
    EXPECT_EQ(s.framesPerSecond, 25);
    EXPECT_EQ(s.inputDevice, 0);
    EXPECT_EQ(s.outputDevice, 0);
    EXPECT_EQ(s.timeRuler, 1);
    EXPECT_EQ(s.undo, 1);
    EXPECT_EQ(s.undoLevels, 100);
    EXPECT_EQ(s.undoDiskMB, 2048);
    EXPECT_EQ(s.directEdit, 0);
    EXPECT_EQ(s.ditherOnImport, 1);
    EXPECT_EQ(s.realtimeSpectrum, 0);
    EXPECT_EQ(s.samplingRate, 44100u);
    EXPECT_EQ(s.resolution, 16);
    EXPECT_EQ(s.stereo, 1);
    EXPECT_EQ(s.spectrogramAccuracy, 1);
    EXPECT_EQ(s.spectrogramColorSet, 0);
    EXPECT_EQ(s.spectrogramBandWidth, 1);
    EXPECT_TRUE(s.defSoundDir.empty());
    EXPECT_TRUE(s.temporaryDir.empty());
    const int32_t centres[6] = {100, 300, 1000, 2000, 5000, 10000};
    for (int i = 0; i < 6; ++i) {
        // The band number is added to the message, as the loop would otherwise not show which band
        // failed.
        EXPECT_EQ(s.equalizer.bands[i].centre, centres[i]) << i;
        EXPECT_FLOAT_EQ(s.equalizer.bands[i].bandwidth, 1.0f) << i;
        EXPECT_EQ(s.equalizer.bands[i].position, 0) << i;
    }
    // Without "DefDir" the program directory is the one holding the program's data.
    EXPECT_TRUE(std::filesystem::is_directory(s.ProgramDirectory()));
}

TEST_F(TSettingsTest, StoredZeroCentreSelectsTheBandDefaultAndBandwidthIsInThousandths) {
    TTempDir dir;
    // Band 3 has a stored centre of 0, which gives its default of 2000, while band 1 keeps its
    // 440. The bandwidth of band 0 is stored as 1500 thousandths and reads as 1.5.
    WriteText(dir / "tamso.ini", "[Equalizer]\nEQCenterFreq3=0\nEQBandWidth0=1500\nEQCenterFreq1=440\n");
    const TSettings s = LoadFrom(dir / "tamso.ini");
    EXPECT_EQ(s.equalizer.bands[3].centre, 2000);
    EXPECT_EQ(s.equalizer.bands[1].centre, 440);
    EXPECT_FLOAT_EQ(s.equalizer.bands[0].bandwidth, 1.5f);

    TProfile profile(dir / "tamso.ini");
    ASSERT_TRUE(profile.Load());
    // Saving writes the values in effect, not the text that was read: 1.5 goes back as 1500, but
    // the centre stored as 0 is now 2000 in the file.
    s.Save(profile);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadProfileInt(dir / "tamso.ini", "Equalizer", "EQBandWidth0", 0), 1500);
    EXPECT_EQ(ReadProfileInt(dir / "tamso.ini", "Equalizer", "EQCenterFreq3", 0), 2000);
}

TEST_F(TSettingsTest, FreshFileIsWrittenInTheFixedKeyOrder) {
    TTempDir dir;
    TSettings s;
    s.defSoundDir = "/home/user/Sound Files";
    s.inputDevice = -1;
    TProfile profile(dir / "tamso.ini");
    ASSERT_TRUE(profile.Load());
    s.Save(profile);
    ASSERT_TRUE(profile.Save());
    std::string expected = "[Equalizer]\n";
    const char* centres[6] = {"100", "300", "1000", "2000", "5000", "10000"};
    for (int i = 0; i < 6; ++i) {
        expected += "EQVolume" + std::to_string(i) + "=0\n";
        expected += "EQCenterFreq" + std::to_string(i) + "=" + centres[i] + "\n";
        expected += "EQBandWidth" + std::to_string(i) + "=1000\n";
    }
    expected +=
        "\n[TAMSO]\nSMPTE-FramesPerSecond=25\nTimeFormat=0\nInputDevice=-1\nOutputDevice=0\n"
        "DefSoundDir=/home/user/Sound Files\nTemporaryDir=\nSpectrogramAccuracy=1\nSpectrogramColorSet=0\n"
        "SpectrogramBandWidth=1\nUndo=1\nUndoLevels=100\nUndoDiskMB=2048\nDirectEdit=0\nTimeRuler=1\n"
        "RealtimeSpectrum=0\nResolution=16\nSamplingRate=44100\nStereo=1\nDefDir=\nDitherOnImport=1\nClassicLook=0\n"
        "TabbedWindows=0\nPreviewSeconds=5\n\n[Recent Files]\nFile1=\nFile2=\nFile3=\nFile4=\nFile5=\nFile6=\nFile7=\n"
        "File8=\n";
    EXPECT_EQ(ReadFileText(dir / "tamso.ini"), expected);
}

TEST_F(TSettingsTest, EveryValueSurvivesARoundTrip) {
    TTempDir dir;
    TSettings s;
    // The values set here differ from the defaults, so a key that is not written or not read shows
    // up as a mismatch below. A new setting needs a non-default value here too.
    s.framesPerSecond = 30;
    s.inputDevice = 2;
    s.outputDevice = -1;
    s.spectrogramAccuracy = 2;
    s.spectrogramColorSet = 1;
    s.spectrogramBandWidth = 4;
    s.realtimeSpectrum = 1;
    s.undo = 0;
    s.undoLevels = 7;
    // 65535 does not fit a signed 16-bit number, so narrowing on the way would be noticed.
    s.undoDiskMB = 65535;
    s.timeRuler = 0;
    s.directEdit = 1;
    s.stereo = 0;
    s.resolution = 8;
    s.samplingRate = 96000;
    s.defSoundDir = "/music/Takes";
    s.temporaryDir = "/var/tmp/scratch dir";
    s.defDir = "/opt/Tamsora";
    s.previewSeconds = 12;
    s.ditherOnImport = 0;
    // The members are position, centre and bandwidth. 2.25 is 2250 thousandths, so it survives the
    // whole-number form in the file.
    s.equalizer.bands[5] = {-12, 12000, 2.25f};
    s.classicLook = true;
    s.tabbedWindows = true;
    // Negative coordinates are valid, so the sign must survive as well.
    s.framePlace = TWindowPlace{-20, 35, 1000, 700, true};
    s.analyzerPosition = std::pair{-3, 480};
    s.recentFiles = {"/music/b.wav", "/music/a b.wav"};
    TProfile profile(dir / "tamso.ini");
    profile.Load();
    s.Save(profile);
    ASSERT_TRUE(profile.Save());

    const TSettings r = LoadFrom(dir / "tamso.ini");
    EXPECT_EQ(r.framesPerSecond, 30);
    EXPECT_EQ(r.previewSeconds, 12);
    EXPECT_EQ(r.inputDevice, 2);
    EXPECT_EQ(r.outputDevice, -1);
    EXPECT_EQ(r.spectrogramAccuracy, 2);
    EXPECT_EQ(r.spectrogramColorSet, 1);
    EXPECT_EQ(r.spectrogramBandWidth, 4);
    EXPECT_EQ(r.realtimeSpectrum, 1);
    EXPECT_EQ(r.undo, 0);
    EXPECT_EQ(r.undoLevels, 7);
    EXPECT_EQ(r.undoDiskMB, 65535);
    EXPECT_EQ(r.ditherOnImport, 0);
    EXPECT_EQ(r.timeRuler, 0);
    EXPECT_EQ(r.directEdit, 1);
    EXPECT_EQ(r.stereo, 0);
    EXPECT_EQ(r.resolution, 8);
    EXPECT_EQ(r.samplingRate, 96000u);
    EXPECT_EQ(r.defSoundDir, "/music/Takes");
    EXPECT_EQ(r.temporaryDir, "/var/tmp/scratch dir");
    EXPECT_EQ(r.defDir, "/opt/Tamsora");
    // A stored directory takes the place of the one that ProgramDirectory() falls back to.
    EXPECT_EQ(r.ProgramDirectory(), std::filesystem::path("/opt/Tamsora"));
    EXPECT_EQ(r.equalizer.bands[5].position, -12);
    EXPECT_EQ(r.equalizer.bands[5].centre, 12000);
    EXPECT_FLOAT_EQ(r.equalizer.bands[5].bandwidth, 2.25f);
    EXPECT_TRUE(r.classicLook);
    EXPECT_TRUE(r.tabbedWindows);
    EXPECT_EQ(r.framePlace, (TWindowPlace{-20, 35, 1000, 700, true}));
    EXPECT_EQ(r.analyzerPosition, (std::pair{-3, 480}));
    EXPECT_EQ(r.recentFiles, (std::vector<std::string>{"/music/b.wav", "/music/a b.wav"}));
}

TEST_F(TSettingsTest, RecentFilesKeepTheLastEightOnceEachNewestFirst) {
    TTempDir dir;
    TSettings s;
    // Ten files go in, take0 to take9, and each new one goes to the front. With room for eight,
    // take0 and take1 drop off the end, which leaves take9 first and take2 last.
    for (int i = 0; i < 10; ++i) AddRecentFile(s, dir / ("take" + std::to_string(i) + ".wav"));
    ASSERT_EQ(s.recentFiles.size(), 8u);
    EXPECT_EQ(s.recentFiles.front(), (dir / "take9.wav").string());
    EXPECT_EQ(s.recentFiles.back(), (dir / "take2.wav").string());
    // The same file again, by another spelling of its path, moves to the front.
    AddRecentFile(s, dir / "sub" / ".." / "take5.wav");
    ASSERT_EQ(s.recentFiles.size(), 8u);
    EXPECT_EQ(s.recentFiles.front(), (dir / "take5.wav").string());
    EXPECT_EQ(std::count(s.recentFiles.begin(), s.recentFiles.end(), (dir / "take5.wav").string()), 1);
    DropRecentFile(s, dir / "take9.wav");
    EXPECT_EQ(s.recentFiles.size(), 7u);
    // A list that got shorter leaves no old entries in the file.
    TProfile profile(dir / "tamso.ini");
    profile.Load();
    s.Save(profile);
    // The first Save put seven names into this profile. The second has two, so it must also clear
    // the slots from File3 on, or loading would bring the old names back.
    s.recentFiles.resize(2);
    s.Save(profile);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(LoadFrom(dir / "tamso.ini").recentFiles.size(), 2u);
}

TEST_F(TSettingsTest, AFramePlaceNeedsAllItsKeys) {
    TTempDir dir;
    // All four keys are there, but a width of 0 gives no usable window, so the place counts as not
    // stored.
    WriteText(dir / "tamso.ini", "[TAMSO]\nFrameLeft=10\nFrameTop=20\nFrameWidth=0\nFrameHeight=300\n");
    EXPECT_FALSE(LoadFrom(dir / "tamso.ini").framePlace);
    WriteText(dir / "tamso.ini", "[TAMSO]\nFrameLeft=-10\nFrameTop=20\nFrameWidth=640\nFrameHeight=300\n");
    // A negative left edge is accepted, and the last member is false because no key in the file
    // sets it.
    EXPECT_EQ(LoadFrom(dir / "tamso.ini").framePlace, (TWindowPlace{-10, 20, 640, 300, false}));
    EXPECT_FALSE(LoadFrom(dir / "tamso.ini").analyzerPosition);
}

struct TStoredValue {
    const char* line;
    int16_t framesPerSecond;
    uint32_t samplingRate;
    bool smpteTime = false;
};

// GoogleTest finds this function by its name and the argument's type, and prints the ini line for
// a case instead of the raw bytes of the struct.
void PrintTo(const TStoredValue& value, std::ostream* out) { *out << value.line; }

class TStoredValueTest : public TAppTest, public ::testing::WithParamInterface<TStoredValue> {};

TEST_P(TStoredValueTest, ReadsLikeTheClassicIntegerReader) {
    TTempDir dir;
    WriteText(dir / "tamso.ini", std::string("[tamso]\n") + GetParam().line + "\n");
    const TSettings s = LoadFrom(dir / "tamso.ini");
    EXPECT_EQ(s.framesPerSecond, GetParam().framesPerSecond);
    EXPECT_EQ(s.samplingRate, GetParam().samplingRate);
    EXPECT_EQ(s.smpteTime, GetParam().smpteTime);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TStoredValueTest,
    // A file of before the time format choice has SMPTE-FramesPerSecond
    // only: its times stay SMPTE.
    ::testing::Values(TStoredValue{"smpte-framespersecond=30", 30, 44100, true},
                      TStoredValue{"SMPTE-FramesPerSecond=100fps", 100, 44100, true},
                      // rates no SMPTE text can use fall back to 25
                      TStoredValue{"SMPTE-FramesPerSecond=0", 25, 44100, true},
                      TStoredValue{"SMPTE-FramesPerSecond=29", 25, 44100, true},
                      TStoredValue{"SMPTE-FramesPerSecond=70000", 25, 44100, true},
                      TStoredValue{"SMPTE-FramesPerSecond=30\ntimeformat=0", 30, 44100, false},
                      TStoredValue{"SMPTE-FramesPerSecond=30\nTimeFormat=1", 30, 44100, true},
                      TStoredValue{"TimeFormat=1", 25, 44100, true},
                      TStoredValue{"TimeFormat=7", 25, 44100, false},
                      TStoredValue{"SamplingRate=22050 Hz", 25, 22050},
                      TStoredValue{"SamplingRate=fast", 25, 0},
                      TStoredValue{"SamplingRate=99999999999", 25, UINT32_MAX}));

TEST_F(TSettingsTest, SaveSettingsKeepsOtherSectionsAndWritesToTheUserConfig) {
    const auto path = SettingsPath();
    // XDG_CONFIG_HOME has to be set by now, as a path cannot be built from a null pointer.
    EXPECT_EQ(path, std::filesystem::path(getenv("XDG_CONFIG_HOME")) / "tamsora" / "tamso.ini");
    // The comment line, the foreign section and its value with backslashes and a comma must all
    // come through saving unchanged.
    WriteText(path, "; mine\n[Other]\nKey=C:\\path\\x,y\n[TAMSO]\nUndo=0\n");
    LoadSettings(Settings());
    EXPECT_EQ(Settings().undo, 0);
    Settings().framesPerSecond = 24;
    SaveSettings(Settings());
    const std::string text = ReadFileText(path);
    // rfind() with position 0 can only match at the very start, so this is a test for a prefix.
    // Undo keeps its place in the section, and the keys the file lacked follow it, the frame rate
    // first.
    EXPECT_EQ(text.rfind("; mine\n[Other]\nKey=C:\\path\\x,y\n[TAMSO]\nUndo=0\nSMPTE-FramesPerSecond=24\n", 0), 0u)
        << text;
    EXPECT_EQ(ReadProfileInt(path, "TAMSO", "SMPTE-FramesPerSecond", 0), 24);
}

}  // namespace
