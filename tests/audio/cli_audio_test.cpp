// tamsora-cli devices, record and play over the virtual devices, run as a
// separate process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio_test_support.h"

namespace {

// Runs the command-line program through the shell as a separate process and judges it by its exit
// code, its printed text and the WAVE files it leaves in the temporary directory. Device numbers
// differ between machines, so the round trip first looks its devices up by name in the listing,
// then passes the numbers to record and play. Run sets the virtual output file anew for each
// process, which keeps the listing and the later runs in agreement.
class AudioCli : public ::testing::Test {
protected:
    void SetUp() override {
        const char* cli = std::getenv("TAMSORA_CLI");
        // Checked before the assignment below: getenv gives null for an unset variable, and a
        // std::string must not be assigned from null.
        TAMSORA_REQUIRE(cli, "TAMSORA_CLI is not set");
        cli_ = cli;
    }
    // Exit code; the standard output in out.
    int Run(const std::string& args, std::string& out) {
        // The variable set in front applies to this one command. The arguments go in unquoted, so
        // callers quote their own paths.
        const std::string command = "TAMSORA_VIRTUAL_OUTPUT='" + (dir / "played.wav").string() + "' '" + cli_ +
                                    "' " + args + " >'" + (dir / "stdout").string() + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        std::ifstream in(dir / "stdout");
        std::stringstream text;
        text << in.rdbuf();
        out = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The number the devices command gives the named device, or -1.
    static int DeviceNumber(const std::string& listing, const std::string& section, const std::string& name) {
        std::istringstream lines(listing.substr(listing.find(section)));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
            // The first ": " ends the number, since names contain one too: "  2: Virtual input:
            // tone 1 kHz" splits at 3, the name starts at 5, and stoi skips the two spaces.
            const size_t colon = line.find(": ");
            if (line.substr(colon + 2) == name) return std::stoi(line.substr(0, colon));
        }
        return -1;
    }

    TTempDir dir;
    std::string cli_;
};

TEST_F(AudioCli, RecordedTonePlaysBackByteForByte) {
    std::string listing;
    ASSERT_EQ(Run("devices", listing), 0);
    const int tone = DeviceNumber(listing, "Input devices:", "Virtual input: tone 1 kHz");
    const int file = DeviceNumber(listing, "Output devices:", "Virtual output: file played.wav");
    ASSERT_GE(tone, 0) << listing;
    ASSERT_GE(file, 0) << listing;
    EXPECT_EQ(DeviceNumber(listing, "Output devices:", "Virtual output: discard"), file - 1);

    std::string out;
    const std::string recorded = (dir / "rec.wav").string();
    ASSERT_EQ(Run("record '" + recorded + "' --seconds 0.25 --rate 8000 --bits 8 --channels 1 --device " +
                      std::to_string(tone), out),
              0);
    TPcmFormat format;
    uint32_t dataSize = 0;
    ASSERT_TRUE(ReadWaveHeader(TestServices(), recorded, format, dataSize));
    EXPECT_EQ(format, TPcmFormat::Make(8000, 8, 1));
    EXPECT_EQ(dataSize, 2000u);

    ASSERT_EQ(Run("play '" + recorded + "' --from 500 --to 1500 --repeat 2 --device " + std::to_string(file), out), 0);
    const std::vector<uint8_t> data = WaveData(recorded);
    std::vector<uint8_t> expected(data.begin() + 500, data.begin() + 1500);
    expected.insert(expected.end(), data.begin() + 500, data.begin() + 1500);
    EXPECT_EQ(WaveData(dir / "played.wav"), expected);
}

TEST_F(AudioCli, UnknownDeviceFailsWithTheMessage) {
    std::string out;
    // Run throws the error output away, so this command is built here to keep it.
    const std::string command = "'" + cli_ + "' record '" + (dir / "x.wav").string() +
                                "' --seconds 1 --device 99 2>'" + (dir / "stderr").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(dir / "stderr");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Cannot find any ready audio input devices capable of recording with the specified "
                              "sample format."),
              std::string::npos);
    // A recording that cannot start must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.wav"));
}

}  // namespace
