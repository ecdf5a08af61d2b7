#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/app_context.h"
#include "core/pcm_format.h"
#include "core/progress_token.h"
#include "core/sample.h"
#include "core/status_line.h"

// A services object that records what the core shows and answers questions
// from a script, and pumps without waiting; the test main makes a fresh one
// for every test (TestContext).
class TTestContext : public TAppContext {
public:
    TTestContext() { SetPumpInterval(std::chrono::nanoseconds(0)); }

    std::vector<std::string> errors;
    std::deque<TAnswer> answers;  // Ask pops the next one; No when empty
    std::vector<std::string> questions;
    int dispatches = 0;
    int paintDispatches = 0;
    int escapeAfterKeys = -1;  // TakeEscapeKey reports Escape on this call (0 = next), -1 never
    int stateChanges = 0;
    // Called with every dispatched event, while set (see TScopedDispatch).
    std::function<void()> onDispatch;

    TAnswer Ask(const std::string& question, bool withCancel) override;
    void TakeStateChanged() override { ++stateChanges; }

protected:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void DispatchOneEvent() override {
        ++dispatches;
        if (onDispatch) onDispatch();
    }
    void DispatchPaints() override { ++paintDispatches; }
    bool TakeEscapeKey() override;
};

// The running test's recorder: made fresh as each test starts.
TTestContext& TestContext();
// The test main's: a fresh recorder at each test's start, gone at its end.
void StartTestContext();
void EndTestContext();

// The services the running suite hands to what it makes: the test's
// recorder, or what the suite's main installed (TScopedTestServices).
TAppContext& TestServices();

// Installs services as the suite's TestServices while it lives, then puts
// back the ones before.
class TScopedTestServices {
public:
    explicit TScopedTestServices(TAppContext& services);
    ~TScopedTestServices();
    TScopedTestServices(const TScopedTestServices&) = delete;
    TScopedTestServices& operator=(const TScopedTestServices&) = delete;

private:
    TAppContext* previous_;
};

// Runs action at every event the recorder dispatches while this lives.
class TScopedDispatch {
public:
    TScopedDispatch(TTestContext& services, std::function<void()> action) : services_(services) {
        services_.onDispatch = std::move(action);
    }
    ~TScopedDispatch() { services_.onDispatch = nullptr; }
    TScopedDispatch(const TScopedDispatch&) = delete;
    TScopedDispatch& operator=(const TScopedDispatch&) = delete;

private:
    TTestContext& services_;
};

// A status line that remembers every text it drew.
class TRecordingStatusLine : public TStatusLine {
public:
    std::vector<std::string> drawn;

protected:
    void DrawText(const std::string&, const std::string& current) override { drawn.push_back(current); }
};

// The token an operation runs with in a test: progress on the status line
// (none: not shown), the halt that the services were asked for, of whichever
// take (a test runs one operation at a time), events as their pump lets them
// through, errors and menu updates to them.
class TTestProgress final : public TProgressToken {
public:
    explicit TTestProgress(TStatusLine* status = nullptr, TAppContext& services = TestServices())
        : status_(status), services_(services) {}

    void Progress(const std::string& text, uint32_t done, uint32_t total, int16_t channel, int16_t channelCount,
                  int16_t channelMask, bool force) override {
        if (status_) status_->ShowProgress(text, done, total, channel, channelCount, channelMask, force);
    }
    bool HaltRequested() override { return services_.PumpOne(services_.HaltRequest()); }
    void StateChanged() override { services_.TakeStateChanged(); }
    void Error(const std::string& message) override { services_.ErrorBox(message, ""); }
    TStatusLine* Status() const override { return status_; }

private:
    TStatusLine* status_;
    TAppContext& services_;
};

// A fresh directory for one test, removed afterwards.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// The names of the entries of a directory (hidden ones too), sorted.
std::vector<std::string> DirectoryNames(const std::filesystem::path& dir);

// A complete WAVE image of interleaved samples (16-bit values; 8-bit formats
// store their high byte + 128).
std::vector<uint8_t> MakeWaveImage(const TPcmFormat& format, const std::vector<int16_t>& samples);
// n frames of a ramp: frame f, channel c holds (f * 7 + c * 1000) % 30000 - 15000.
std::vector<int16_t> RampSamples(uint32_t frames, int channels);
// n frames of a deterministic noise of samples up to ±32768 / divisor.
std::vector<int16_t> NoiseSamples(uint32_t frames, int channels, uint32_t seed, int divisor = 1);
// n frames of a tone with a period of whole frames, the same in every
// channel: a sine (rounded; with a period divisible by 4 it reaches ±amplitude
// exactly) or a square (+amplitude for the first half of each period).
enum class TWaveShape { Sine, Square };
std::vector<int16_t> ToneSamples(TWaveShape shape, int16_t amplitude, uint32_t period, uint32_t frames, int channels);

// A take over a temporary file in dir holding the samples, store closed,
// with the suite's services.
std::unique_ptr<TSample> MakeTake(const std::filesystem::path& dir, const TPcmFormat& format,
                                  const std::vector<int16_t>& samples);
// A take that edits, in place, a sparse WAVE file of the given frames of
// silence in dir: a take of gigabytes that costs no disk.
std::unique_ptr<TSample> MakeSparseTake(const std::filesystem::path& dir, const TPcmFormat& format, uint32_t frames);
// A take number claimed in dir from the suite's services.
int16_t ClaimTestTakeNumber(const std::filesystem::path& dir);
// The frames of the longest take a WAVE file holds in this format.
uint32_t LongestTakeFrames(const TPcmFormat& format);

// Environment variables set for as long as this lives, then put back as they were.
class TScopedEnvironment {
public:
    TScopedEnvironment() = default;
    explicit TScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values);
    ~TScopedEnvironment();
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;
    void Set(const std::string& name, const std::string& value);

private:
    struct TSaved {
        std::string name;
        bool was;
        std::string value;
    };
    std::vector<TSaved> saved_;
};

// A 3000 KB tmpfs on a fresh directory, when the test may mount one (as
// root): a disk that is really full. Not mounted elsewhere.
class TSmallDisk {
public:
    TSmallDisk();
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Path() const { return dir_.Path(); }
    // Fills the disk until only the given bytes are free.
    void LeaveFree(uint64_t bytes);

private:
    TTempDir dir_;
    bool mounted_ = false;
};
// Skips the test, or in the test command as root fails it, when no small disk could be mounted.
#define TAMSORA_REQUIRE_SMALL_DISK(disk) \
    TAMSORA_REQUIRE((disk).Mounted() || ::geteuid() != 0, "a tmpfs could not be mounted"); \
    if (!(disk).Mounted()) GTEST_SKIP() << "only root may mount a tmpfs"

// A program's exit code and what it wrote.
struct TProgramRun {
    int exitCode = -1;  // -1 when it did not start or did not exit normally
    int signal = 0;     // the signal that ended it, 0 when none did
    std::string out;
    std::string err;
};
// Limits a program runs under (setrlimit in the child): a file-size limit
// stands for a full disk, an address-space limit for memory running out.
struct TProgramLimits {
    uint64_t fileBytes = 0;     // 0: none
    uint64_t addressBytes = 0;  // 0: none
};
// A program started in the background with stdin from /dev/null; stdout and
// stderr go through files in scratch. Killed and reaped when it goes, if it
// still runs.
class TBackgroundProgram {
public:
    TBackgroundProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                       const TProgramLimits& limits = {});
    ~TBackgroundProgram();
    TBackgroundProgram(const TBackgroundProgram&) = delete;
    TBackgroundProgram& operator=(const TBackgroundProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    // Whether it has not ended yet.
    bool Running();
    void Signal(int signal);
    // Waits for its end.
    TProgramRun Wait();

private:
    int pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::filesystem::path outPath_, errPath_;
};
// Runs argv (argv[0] a path) to its end.
TProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                       const TProgramLimits& limits = {});
// The tamsora-cli under test (TAMSORA_CLI, set by the test build), or empty.
std::string CliPath();

// The number of the device whose name holds name, in the section ("Input
// devices" or "Output devices") of `tamsora-cli devices`; empty when none.
std::string CliDeviceNumber(const std::string& section, const std::string& name, const std::filesystem::path& scratch);

// Polls condition until it holds or the bound passes; whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound = std::chrono::seconds(60));

// Whether the suite runs from the test command (scripts/test.sh sets
// TAMSORA_TEST_COMMAND): there, everything a test needs is installed, so a
// missing prerequisite is a failure rather than a reason to skip.
bool InTestCommand();
#define TAMSORA_REQUIRE(condition, why)              \
    do {                                             \
        if (!(condition)) {                          \
            if (InTestCommand()) GTEST_FAIL() << why; \
            else GTEST_SKIP() << why;                \
        }                                            \
    } while (false)

// All samples of a take, interleaved.
std::vector<int16_t> TakeSamples(TSample& take);

// Where the take's extremes summary disagrees with one built afresh from the
// take's samples (by loading them into a new take in dir), or empty: every
// entry it keeps equals the fresh one, and so do the extremes it gives for
// every block of both levels.
std::string SummaryMismatch(TSample& take, const std::filesystem::path& dir);
