/*
 * Checks that TProfile treats an INI file as text to preserve: names match in any letter case,
 * values are literal, and a save leaves untouched lines as they were. Tests write raw bytes, load
 * them, query or set keys in memory, then call Save and compare the resulting file text. The free
 * read and write functions work from a path instead, and their writes are on disk when they
 * return. Each test has its own temporary directory, so the order of tests does not matter.
 */
#include "core/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Directory iteration has no defined order, so the names are sorted to compare with a fixed list.
// Tests use it to show that a save leaves no extra file behind.
std::vector<std::string> DirectoryNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// EXPECT_TRUE is used because gtest's ASSERT macros need a function returning void. After a failed
// load the test goes on with whatever the profile holds.
TProfile LoadedProfile(const std::filesystem::path& path, const std::string& text) {
    WriteText(path, text);
    TProfile profile(path);
    EXPECT_TRUE(profile.Load());
    return profile;
}

const std::string kSampleFile =
    "\xEF\xBB\xBF; written by hand\r\n"
    "Orphan=before any section\r\n"
    "[ TAMSO ]\r\n"
    "TemporaryDir = C:\\TEMP\\  \r\n"
    "DefDir=a,b,c\r\n"
    "Name=\"Quoted\" = two\r\n"
    "Undo=0\r\n"
    "undo=1\r\n"
    ";Stereo=0\r\n"
    "Stereo\r\n"
    "=nokey\r\n"
    "Empty=\r\n"
    "[REV_Algorithm\r\n"
    "  Name\t=\tLarge Hall\r\n"
    "[Equalizer]\r\n"
    "EQVolume0=-4";  // no line end

// When present is false, value is ignored and the read must return the caller's fallback. This
// keeps an empty value ("Empty=") apart from an absent key.
struct TReadCase {
    std::string section;
    std::string key;
    bool present;
    std::string value;
};

// A line splits at its first '=', so Name keeps its quotes and the second '='. Blanks around names
// and values go, but the backslash ending TemporaryDir stays and does not join the next line.
TEST(ProfileTest, ReadsValuesLiterallyWithCaseInsensitiveNames) {
    const TReadCase cases[] = {
        {"TAMSO", "TemporaryDir", true, "C:\\TEMP\\"},
        {"tamso", "TEMPORARYDIR", true, "C:\\TEMP\\"},
        {"TAMSO", "DefDir", true, "a,b,c"},
        {"TAMSO", "Name", true, "\"Quoted\" = two"},
        {"TAMSO", "UNDO", true, "0"},  // the first of two spellings wins
        {"TAMSO", "Empty", true, ""},
        {"TAMSO", "Stereo", false, ""},     // commented out; a bare word is no key
        {"TAMSO", "", false, ""},           // "=nokey"
        {"TAMSO", "Orphan", false, ""},     // lines before the first header belong to no section
        {"", "Orphan", false, ""},
        {"rev_algorithm", "name", true, "Large Hall"},  // header without ']'
        {"Equalizer", "EQVolume0", true, "-4"},  // last line without line end
        {"Equalizer", "EQVolume1", false, ""},
        {"Missing", "Undo", false, ""},
    };
    TTempDir dir;
    const TProfile profile = LoadedProfile(dir / "tamso.ini", kSampleFile);
    for (const TReadCase& c : cases) {
        SCOPED_TRACE("[" + c.section + "] " + c.key);
        EXPECT_EQ(profile.Has(c.section, c.key), c.present);
        EXPECT_EQ(profile.GetString(c.section, c.key, "fallback"), c.present ? c.value : "fallback");
    }
    // Keys come in file order with the file's spelling. The later "undo" is not listed again, and
    // the bare word and "=nokey" add nothing.
    EXPECT_EQ(profile.Keys("tamso"),
              (std::vector<std::string>{"TemporaryDir", "DefDir", "Name", "Undo", "Empty"}));
}

struct TIntCase {
    std::string value;
    int unsignedRead;
    int signedRead;
};

// GetInt accepts no sign, so even "+3" gives the fallback; GetSignedInt accepts one sign directly
// before the digits. "0x10" stops at the x and reads as 0, not as the fallback. Numbers out of
// range stick at the nearest int limit.
TEST(ProfileTest, IntegerReadTakesLeadingDigitsOrFallback) {
    // No row holds 77 as its number, so a result of 77 can come from the fallback alone.
    constexpr int kFallback = 77;
    const TIntCase cases[] = {
        {"12", 12, 12},
        {"12abc", 12, 12},
        {"  0031 ", 31, 31},
        {"1 2", 1, 1},
        {"0x10", 0, 0},
        {"-5", kFallback, -5},
        {"+3", kFallback, 3},
        {"- 5", kFallback, kFallback},
        {"-", kFallback, kFallback},
        {"abc", kFallback, kFallback},
        {"", kFallback, kFallback},
        {"2147483647", INT_MAX, INT_MAX},
        {"99999999999999999999", INT_MAX, INT_MAX},
        {"-2147483648", kFallback, INT_MIN},
        {"-99999999999999999999", kFallback, INT_MIN},
    };
    TTempDir dir;
    std::string text = "[S]\n";
    for (size_t i = 0; i < std::size(cases); ++i) text += "K" + std::to_string(i) + "=" + cases[i].value + "\n";
    const TProfile profile = LoadedProfile(dir / "ints.ini", text);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("value \"" + cases[i].value + "\"");
        EXPECT_EQ(profile.GetInt("s", "k" + std::to_string(i), kFallback), cases[i].unsignedRead);
        EXPECT_EQ(profile.GetSignedInt("S", "K" + std::to_string(i), kFallback), cases[i].signedRead);
    }
    EXPECT_EQ(profile.GetInt("S", "Absent", kFallback), kFallback);
}

TEST(ProfileTest, RewriteKeepsEverythingElseInPlace) {
    TTempDir dir;
    const auto path = dir / "tamso.ini";
    TProfile profile = LoadedProfile(path,
                                     "; settings\n"
                                     "loose=line\n"
                                     "\n"
                                     "[Equalizer]\n"
                                     "EQVolume0 = 3\n"
                                     "; band 1 follows\n"
                                     "EQVolume1=5\n"
                                     "\n"
                                     "[TAMSO]\n"
                                     "Undo=1\n"
                                     "; trailing comment\n"
                                     "\n"
                                     "[Other]\n"
                                     "Path=C:\\X\\,Y\n");
    // An existing key changes in place: the file's spelling and the blanks around '=' survive,
    // giving "EQVolume0 = -4".
    profile.SetInt("EQUALIZER", "eqvolume0", -4);
    // A new key goes right after its section's last key line, ahead of trailing comments and blank
    // lines. EQCenterFreq0 therefore follows EQVolume1, and DefDir lands between "Undo=1" and ";
    // trailing comment".
    profile.SetString("equalizer", "EQCenterFreq0", "100");
    profile.SetInt("TAMSO", "Undo", 1);
    profile.SetString("TAMSO", "DefDir", "/home/u/sounds");
    // An unknown section is appended after a blank line, spelled as first given. The next call
    // finds it despite the different case, so no second header appears.
    profile.SetString("REV_Algorithm", "Name", "Small Room");
    profile.SetString("rev_algorithm", "CombFilters", "4");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFileText(path),
              "; settings\n"
              "loose=line\n"
              "\n"
              "[Equalizer]\n"
              "EQVolume0 = -4\n"
              "; band 1 follows\n"
              "EQVolume1=5\n"
              "EQCenterFreq0=100\n"
              "\n"
              "[TAMSO]\n"
              "Undo=1\n"
              "DefDir=/home/u/sounds\n"
              "; trailing comment\n"
              "\n"
              "[Other]\n"
              "Path=C:\\X\\,Y\n"
              "\n"
              "[REV_Algorithm]\n"
              "Name=Small Room\n"
              "CombFilters=4\n");

    TProfile again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetSignedInt("Equalizer", "EQVolume0", 0), -4);
    EXPECT_EQ(again.GetInt("Equalizer", "EQCenterFreq0", 0), 100);
    EXPECT_EQ(again.GetString("Other", "Path", ""), "C:\\X\\,Y");
    EXPECT_EQ(again.GetString("TAMSO", "DefDir", ""), "/home/u/sounds");
}

// The last line has no line end, so one must be added before the new key, or both would run
// together. The added ends follow the file's CRLF style.
TEST(ProfileTest, RewriteKeepsCrLfLineEnds) {
    TTempDir dir;
    const auto path = dir / "hall.rev";
    TProfile profile = LoadedProfile(path, "[REV_Algorithm]\r\nName=Hall\r\nCombFilters=6");
    profile.SetString("REV_Algorithm", "Darkness", "8");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFileText(path), "[REV_Algorithm]\r\nName=Hall\r\nCombFilters=6\r\nDarkness=8\r\n");
}

// The value is cut at its first line break and the rest dropped; written whole, it would read back
// as a new section with its own key.
TEST(ProfileTest, LineBreakInValueCannotInjectLines) {
    TTempDir dir;
    const auto path = dir / "tamso.ini";
    TProfile profile(path);
    ASSERT_TRUE(profile.Load());
    profile.SetString("TAMSO", "DefSoundDir", "/a\n[Evil]\nUndo=0");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFileText(path), "[TAMSO]\nDefSoundDir=/a\n");
}

// A missing file loads successfully as an empty profile, so first use needs no special case. The
// first write creates both absent directory levels.
TEST(ProfileTest, MissingFileIsEmptyAndSaveCreatesItsDirectory) {
    TTempDir dir;
    const auto path = dir / "config" / "tamsora" / "tamso.ini";
    TProfile profile(path);
    ASSERT_TRUE(profile.Load());
    EXPECT_FALSE(profile.Has("TAMSO", "Undo"));
    EXPECT_EQ(profile.GetInt("TAMSO", "SMPTE-FramesPerSecond", 25), 25);
    EXPECT_EQ(ReadProfileString(path, "TAMSO", "SamplingRate", "44100"), "44100");

    ASSERT_TRUE(WriteProfileString(path, "TAMSO", "Undo", "0"));
    ASSERT_TRUE(WriteProfileString(path, "Tamso", "Stereo", "1"));
    EXPECT_EQ(ReadFileText(path), "[TAMSO]\nUndo=0\nStereo=1\n");
    EXPECT_EQ(ReadProfileInt(path, "tamso", "undo", 1), 0);
    EXPECT_EQ(DirectoryNames(path.parent_path()), std::vector<std::string>{"tamso.ini"});
}

// A directory at the path cannot be read as a file, whatever the user's permissions. Unlike a
// missing file it makes Load fail, and the write must then refuse, since saving an empty profile
// would lose the existing content.
TEST(ProfileTest, UnreadableFileIsNeitherReadNorOverwritten) {
    TTempDir dir;
    const auto path = dir / "tamso.ini";
    std::filesystem::create_directory(path);
    TProfile profile(path);
    EXPECT_FALSE(profile.Load());
    EXPECT_EQ(ReadProfileInt(path, "TAMSO", "Undo", 1), 1);
    EXPECT_FALSE(WriteProfileString(path, "TAMSO", "Undo", "0"));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(ProfileTest, FailedSaveLeavesNoPartialFile) {
    TTempDir dir;
    const auto path = dir / "tamso.ini";
    std::filesystem::create_directory(path);
    TProfile profile(dir / "tamso.ini");
    // Set without a Load, so that the failure comes from Save itself.
    profile.SetString("TAMSO", "Undo", "1");
    EXPECT_FALSE(profile.Save());  // rename onto a directory fails
    // A plain file where a directory is needed makes the second save fail before its target can
    // exist.
    WriteText(dir / "blocker", "x");
    EXPECT_FALSE(TProfile(dir / "blocker" / "tamso.ini").Save());

    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"blocker", "tamso.ini"}));
}

TEST(ProfileTest, SaveKeepsPermissionsAndSymbolicLinks) {
    TTempDir dir;
    const auto real = dir / "dotfiles" / "tamso.ini";
    const auto link = dir / "tamso.ini";
    std::filesystem::create_directory(dir / "dotfiles");
    WriteText(real, "[TAMSO]\nUndo=1\n");
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, link);

    // Renaming a new file onto the link would replace the link and leave the old text in the real
    // file. Both are checked, along with the mode.
    ASSERT_TRUE(WriteProfileString(link, "TAMSO", "Undo", "0"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileText(real), "[TAMSO]\nUndo=0\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // st_mode also carries the file type, which the mask removes.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Lines of up to two million characters must survive reading and saving, so no fixed line buffer
// will do.
TEST(ProfileTest, VeryLongLinesAreKeptWhole) {
    TTempDir dir;
    const auto path = dir / "long.ini";
    const std::string longValue(2'000'000, 'v');
    const std::string longKey(1'000'000, 'k');
    const std::string longHeader = "[" + std::string(500'000, 's') + "]\n";
    TProfile profile = LoadedProfile(path, longHeader + "[S]\nV=" + longValue + "\n" + longKey + "=1");
    EXPECT_EQ(profile.GetString("S", "V", "").size(), longValue.size());
    EXPECT_EQ(profile.GetInt("s", longKey, 0), 1);
    profile.SetString("S", "W", longValue);
    ASSERT_TRUE(profile.Save());
    // EXPECT_TRUE keeps a failure from printing megabytes of text, as EXPECT_EQ would.
    EXPECT_TRUE(ReadFileText(path) == longHeader + "[S]\nV=" + longValue + "\n" + longKey + "=1\nW=" + longValue + "\n");
}

// Hostile bytes with many line ends, brackets, '=', ';', CR and NUL must load;
// a save and a reload reproduce the same profile and a written key reads back.
TEST(ProfileTest, GarbageBytesLoadAndRoundTrip) {
    const char alphabet[] = {'[', ']', '=', ';', '\r', '\n', ' ', '\t', '\0', 'a', 'A', '1', '-', '\xEF', '\xBB',
                             '\xBF', '\xFF', '\\', ','};
    // The fixed seed gives the same 200 inputs on each run, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The higher bits are used because the low bits of such a generator repeat after short
        // cycles.
        return (seed >> 16) & 0x7FFF;
    };
    TTempDir dir;
    const auto path = dir / "garbage.ini";
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string bytes(next() % 400, '\0');
        // About a quarter of the bytes take any value; the others come from the alphabet, so that
        // headers and keys actually form.
        for (char& c : bytes) c = (next() % 4 == 0) ? char(next() & 0xFF) : alphabet[next() % sizeof alphabet];
        TProfile profile = LoadedProfile(path, bytes);
        std::vector<std::string> keys = profile.Keys("a");
        // A new key is expected last, after the existing ones; if the garbage already holds it,
        // the list must stay unchanged.
        if (!profile.Has("a", "Written")) keys.push_back("Written");
        const int before = profile.GetInt("A", "a", -1);
        profile.SetString("a", "Written", "yes");
        ASSERT_TRUE(profile.Save());
        const std::string saved = ReadFileText(path);

        TProfile reloaded(path);
        ASSERT_TRUE(reloaded.Load());
        EXPECT_EQ(reloaded.GetString("A", "written", ""), "yes");
        EXPECT_EQ(reloaded.GetInt("A", "a", -1), before);
        EXPECT_EQ(reloaded.Keys("A"), keys);
        // Saving a reloaded profile without changes must reproduce the file byte for byte.
        ASSERT_TRUE(reloaded.Save());
        EXPECT_EQ(ReadFileText(path), saved);
    }
}

}  // namespace
