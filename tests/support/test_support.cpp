#include "core/temp_dir.h"
#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/wave_header.h"

extern char** environ;

TAnswer TTestContext::Ask(const std::string& question, bool) {
    questions.push_back(question);
    if (answers.empty()) return TAnswer::No;
    const TAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

bool TTestContext::TakeEscapeKey() {
    if (escapeAfterKeys < 0) return false;
    return escapeAfterKeys-- == 0;
}

void TTestContext::Reset() {
    errors.clear();
    answers.clear();
    questions.clear();
    dispatches = paintDispatches = 0;
    escapeAfterKeys = -1;
    stateChanges = 0;
    RequestHalt(0);
}

TTestContext& TestContext() {
    static TTestContext context;
    return context;
}

TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamsora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadFileText(const std::filesystem::path& path) {
    const auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::string> DirectoryNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> MakeWaveImage(const TPcmFormat& format, const std::vector<int16_t>& samples) {
    const uint32_t dataSize = uint32_t(samples.size() * format.BytesPerSample());
    std::vector<uint8_t> image(kWaveHeaderBytes + dataSize + (dataSize & 1), 0);
    BuildWaveHeader(image.data(), format, dataSize);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (format.BytesPerSample() == 1) {
            image[kWaveHeaderBytes + i] = uint8_t((samples[i] >> 8) + 128);
        } else {
            PutLe16(&image[kWaveHeaderBytes + 2 * i], uint16_t(samples[i]));
        }
    }
    return image;
}

std::vector<int16_t> RampSamples(uint32_t frames, int channels) {
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) samples.push_back(int16_t((f * 7 + c * 1000) % 30000 - 15000));
    return samples;
}

std::vector<int16_t> NoiseSamples(uint32_t frames, int channels, uint32_t seed, int divisor) {
    std::vector<int16_t> samples(size_t(frames) * size_t(channels));
    for (int16_t& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = int16_t(int16_t(seed >> 16) / divisor);
    }
    return samples;
}

std::unique_ptr<TSample> MakeTake(const std::filesystem::path& dir, const TPcmFormat& format,
                                  const std::vector<int16_t>& samples) {
    const auto file = dir / ("source-" + std::to_string(samples.size()) + ".wav");
    WriteFileBytes(file, MakeWaveImage(format, samples));
    auto take = std::make_unique<TSample>(nullptr, ClaimTakeNumber(dir), dir, false, false);
    if (!take->Load(file, nullptr)) throw std::runtime_error("MakeTake: load failed");
    take->Mark().Push(0, take->Length());
    std::filesystem::remove(file);
    return take;
}

std::vector<int16_t> TakeSamples(TSample& take) {
    std::vector<int16_t> samples;
    if (!take.Store().Open()) return samples;
    for (uint32_t f = 0; f < take.Length(); ++f)
        for (int c = 0; c < take.Format().channels; ++c) samples.push_back(take.ReadSample(f, c));
    take.Store().Close();
    return samples;
}

TProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch) {
    const std::filesystem::path outPath = scratch / "run.stdout", errPath = scratch / "run.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    TProgramRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = "cannot start " + argv[0];
        return run;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    const auto out = ReadFileBytes(outPath), err = ReadFileBytes(errPath);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

std::string CliPath() {
    const char* cli = std::getenv("TAMSORA_CLI");
    return cli ? cli : "";
}

std::string SummaryMismatch(TSample& take, const std::filesystem::path& dir) {
    const std::vector<int16_t> samples = TakeSamples(take);
    auto fresh = MakeTake(dir, take.Format(), samples);
    if (!take.Store().Open() || !fresh->Store().Open()) return "the store does not open";
    std::string mismatch;
    const uint32_t frames = take.Length();
    for (int level = 0; level < TExtremesSummary::kLevels && mismatch.empty(); ++level) {
        const uint64_t unit = level == 0 ? TExtremesSummary::kBlockFrames
                                         : uint64_t(TExtremesSummary::kBlockFrames) * TExtremesSummary::kBlockFrames;
        for (uint64_t b = 0; b * unit < frames && mismatch.empty(); ++b) {
            const std::string where = "level " + std::to_string(level) + " block " + std::to_string(b);
            TFrameExtremes kept, expected, read, freshRead;
            if (take.Extremes().KnownEntry(level, uint32_t(b), kept) &&
                !(fresh->Extremes().KnownEntry(level, uint32_t(b), expected) && kept == expected))
                mismatch = where + ": a stale entry is kept";
            const uint32_t end = uint32_t(std::min<uint64_t>((b + 1) * unit, frames));
            if (!take.Extremes().Extremes(uint32_t(b * unit), end, read) ||
                !fresh->Extremes().Extremes(uint32_t(b * unit), end, freshRead) || !(read == freshRead))
                mismatch = where + ": the extremes read differ";
        }
    }
    take.Store().Close();
    fresh->Store().Close();
    return mismatch;
}
