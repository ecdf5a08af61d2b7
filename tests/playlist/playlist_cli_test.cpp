// tamsora-cli playlist and render, run as a separate process.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

struct TCliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlayListCli : public ::testing::Test {
protected:
    void SetUp() override {
        const char* cli = std::getenv("TAMSORA_CLI");
        if (!cli) GTEST_SKIP() << "TAMSORA_CLI is not set";
        cli_ = cli;
        WriteFileBytes(takePath, MakeWaveImage(format, samples));
        TPlayList list;
        auto segment = std::make_unique<TSegment>(nullptr, nullptr, 2, 6);
        segment->SetLoops(2);
        segment->SetComment("first");
        list.InsertAt(std::move(segment), 0);
        list.InsertAt(std::make_unique<TPause>(nullptr, 500), 1);
        list.InsertAt(std::make_unique<TKeyWait>(), 2);
        ASSERT_TRUE(SavePlayList(list, playlistPath));
    }

    TCliRun Run(const std::vector<std::string>& args) {
        std::string command = "'" + cli_ + "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " >'" + (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "'";
        TCliRun run;
        const int status = std::system(command.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(dir / "stdout");
        run.err = ReadText(dir / "stderr");
        return run;
    }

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
    EXPECT_EQ(run.out, "00:00:00:25" + gap + "00:00:00:75" + gap + "00:00:00:50" + gap + "00:00:01:00" + gap + "002" +
                           gap + "first\n"
                           "Pause for 500 ms\n"
                           "Wait for keypress\n"
                           "Playlist contains 3 elements\n");
}

TEST_F(PlayListCli, RenderWritesTheListAsOneWaveFile) {
    const auto out = dir / "out.wav";
    const TCliRun run = Run({"render", playlistPath.string(), takePath.string(), out.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<int16_t> expected = {200, 300, 400, 500, 200, 300, 400, 500, 0, 0, 0, 0};
    EXPECT_EQ(ReadFileBytes(out), MakeWaveImage(format, expected));
}

TEST_F(PlayListCli, MalformedPlaylistFailsWithItsMessage) {
    std::vector<uint8_t> bytes = ReadFileBytes(playlistPath);
    bytes.resize(bytes.size() - 3);
    WriteFileBytes(playlistPath, bytes);
    const auto out = dir / "out.wav";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"playlist", playlistPath.string(), takePath.string()},
             {"render", playlistPath.string(), takePath.string(), out.string()}}) {
        const TCliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  playlistPath.string() + " is not a valid playlist file: it ends early, in element 3 of 3.\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(PlayListCli, WrongArgumentCountIsAUsageError) {
    EXPECT_EQ(Run({"playlist", playlistPath.string()}).exitCode, 2);
    EXPECT_EQ(Run({"render", playlistPath.string(), takePath.string()}).exitCode, 2);
    EXPECT_EQ(Run({"render", playlistPath.string(), takePath.string(), "a.wav", "b.wav"}).exitCode, 2);
}

}  // namespace
