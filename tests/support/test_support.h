#pragma once
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/pcm_format.h"
#include "core/sample.h"
#include "core/status_line.h"

// A services object that records what the core shows and answers questions
// from a script; installed for every test by the test main.
class TTestContext : public TAppContext {
public:
    std::vector<std::string> errors;
    std::deque<TAnswer> answers;  // Ask pops the next one; No when empty
    std::vector<std::string> questions;
    int dispatches = 0;
    int paintDispatches = 0;
    int escapeAfterKeys = -1;  // TakeEscapeKey reports Escape on this call (0 = next), -1 never
    int stateChanges = 0;

    TAnswer Ask(const std::string& question, bool withCancel) override;
    void TakeStateChanged() override { ++stateChanges; }
    void Reset();

protected:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void DispatchOneEvent() override { ++dispatches; }
    void DispatchPaints() override { ++paintDispatches; }
    bool TakeEscapeKey() override;
};

TTestContext& TestContext();

// A status line that remembers every text it drew.
class TRecordingStatusLine : public TStatusLine {
public:
    std::vector<std::string> drawn;

protected:
    void DrawText(const std::string&, const std::string& current) override { drawn.push_back(current); }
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

// A take over a temporary file in dir holding the samples, store closed.
std::unique_ptr<TSample> MakeTake(const std::filesystem::path& dir, const TPcmFormat& format,
                                  const std::vector<int16_t>& samples);
// A program's exit code and what it wrote.
struct TProgramRun {
    int exitCode = -1;  // -1 when it did not start or did not exit normally
    std::string out;
    std::string err;
};
// Runs argv (argv[0] a path) with stdin from /dev/null; stdout and stderr go
// through files in scratch.
TProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch);
// The tamsora-cli under test (TAMSORA_CLI, set by the test build), or empty.
std::string CliPath();

// All samples of a take, interleaved.
std::vector<int16_t> TakeSamples(TSample& take);

// Where the take's extremes summary disagrees with one built afresh from the
// take's samples (by loading them into a new take in dir), or empty: every
// entry it keeps equals the fresh one, and so do the extremes it gives for
// every block of both levels.
std::string SummaryMismatch(TSample& take, const std::filesystem::path& dir);
