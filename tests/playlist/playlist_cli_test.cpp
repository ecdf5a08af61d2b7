// tamsora-cli playlist and render, run as a separate process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/pcm_format.h"
#include "playlist/playlist.h"
#include "playlist/playlist_file.h"
#include "test_support.h"

namespace {

using TCliRun = TProgramRun;

class PlayListCli : public ::testing::Test {
protected:
    void SetUp() override {
        cli_ = CliPath();
        TAMSORA_REQUIRE(!cli_.empty(), "TAMSORA_CLI is not set");
        WriteFileBytes(takePath, MakeWaveImage(format, samples));
        TPlayList list;
        auto segment = std::make_unique<TSegment>(nullptr, nullptr, 2, 6);
        segment->SetLoops(2);
        segment->SetComment("first");
        list.InsertAt(std::move(segment), 0);
        list.InsertAt(std::make_unique<TPause>(nullptr, 500), 1);
        list.InsertAt(std::make_unique<TKeyWait>(), 2);
        ASSERT_TRUE(SavePlayList(TestServices(), list, playlistPath));
    }

    // Takes the arguments by value because the program's path is put in front of them.
    TCliRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), cli_);
        return RunProgram(args, dir.Path());
    }

    // Stays ahead of takePath and playlistPath, whose initialisers use it; members are initialised
    // in the order they are declared.
    TTempDir dir;
    std::string cli_;
    // 8 frames at 8 Hz: one frame is an eighth of a second.
    TPcmFormat format = TPcmFormat::Make(8, 16, 1);
    std::vector<int16_t> samples = {0, 100, 200, 300, 400, 500, 600, 700};
    std::filesystem::path takePath = dir / "take.wav";
    std::filesystem::path playlistPath = dir / "list.plf";
};

TEST_F(PlayListCli, PlaylistPrintsTheWindowLinesAndTheCount) {
    const TCliRun run = Run({"playlist", playlistPath.string(), takePath.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string gap(10, ' ');
    // Start 2/8 s, end 6/8 s, one pass of 4/8 s, both passes together 1 s, then the loop count
    // padded to three digits and the comment. Ten blanks separate the columns.
    EXPECT_EQ(run.out, "00:00:00:25" + gap + "00:00:00:75" + gap + "00:00:00:50" + gap + "00:00:01:00" + gap + "002" +
                           gap + "first\n"
                           "Pause for 500 ms\n"
                           "Wait for keypress\n"
                           "Playlist contains 3 elements\n");
}

TEST_F(PlayListCli, ControlCharactersInCommentsArePrintedEscaped) {
    TPlayList list;
    auto segment = std::make_unique<TSegment>(nullptr, nullptr, 0, 8);
    // An escape sequence, a carriage return, a C1 control (U+009B), a byte
    // that is not UTF-8 and an accented letter, which stays.
    segment->SetComment("a\x1B[2Jb\rc\xC2\x9B\xFF\xC3\xA9");
    list.InsertAt(std::move(segment), 0);
    ASSERT_TRUE(SavePlayList(TestServices(), list, playlistPath));
    const TCliRun run = Run({"playlist", playlistPath.string(), takePath.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("a\\x1B[2Jb\\x0Dc\\xC2\\x9B\\xFF\xC3\xA9\n"), std::string::npos) << run.out;
}

TEST_F(PlayListCli, RenderWritesTheListAsOneWaveFile) {
    const auto out = dir / "out.wav";
    const TCliRun run = Run({"render", playlistPath.string(), takePath.string(), out.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The end frame is exclusive: frames 2 to 5 are written, twice. The pause of 500 ms becomes
    // four zero frames at 8 Hz, and the key wait adds nothing.
    const std::vector<int16_t> expected = {200, 300, 400, 500, 200, 300, 400, 500, 0, 0, 0, 0};
    EXPECT_EQ(ReadFileBytes(out), MakeWaveImage(format, expected));
}

TEST_F(PlayListCli, MalformedPlaylistFailsWithItsMessage) {
    std::vector<uint8_t> bytes = ReadFileBytes(playlistPath);
    // The key wait's record is the last 10 bytes of the file, so cutting 3 leaves its header
    // incomplete and the error falls in element 3.
    bytes.resize(bytes.size() - 3);
    WriteFileBytes(playlistPath, bytes);
    const auto out = dir / "out.wav";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"playlist", playlistPath.string(), takePath.string()},
             {"render", playlistPath.string(), takePath.string(), out.string()}}) {
        const TCliRun run = Run(args);
        // Exit code 1 means bad input; wrong usage gives 2.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  playlistPath.string() + " is not a valid playlist file: it ends early, in element 3 of 3.\n");
        // The first two elements are still intact in the file, yet none of their lines may be
        // printed.
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(PlayListCli, WrongArgumentCountIsAUsageError) {
    // Each call has one argument too few or, in the last case, one too many.
    EXPECT_EQ(Run({"playlist", playlistPath.string()}).exitCode, 2);
    EXPECT_EQ(Run({"render", playlistPath.string(), takePath.string()}).exitCode, 2);
    EXPECT_EQ(Run({"render", playlistPath.string(), takePath.string(), "a.wav", "b.wav"}).exitCode, 2);
}

}  // namespace
