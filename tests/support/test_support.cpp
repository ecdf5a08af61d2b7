#include "core/temp_dir.h"
#include "test_support.h"

#include <cmath>
#include <numbers>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "core/wave_header.h"

// Children get the environment as it stands at the fork, including variables set through
// TScopedEnvironment.
extern char** environ;

// The question is recorded even when no answer is scripted, so a test can check an unexpected one.
TAnswer TTestContext::Ask(const std::string& question, bool) {
    questions.push_back(question);
    if (answers.empty()) return TAnswer::No;
    const TAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

// Counts down once per call. With escapeAfterKeys at 2, two calls return false, the third returns
// true and leaves −1, and later calls return false until a test sets it again.
bool TTestContext::TakeEscapeKey() {
    if (escapeAfterKeys < 0) return false;
    return escapeAfterKeys-- == 0;
}

namespace {

std::unique_ptr<TTestContext> gTestContext;
TAppContext* gTestServices = nullptr;

}  // namespace

void StartTestContext() { gTestContext = std::make_unique<TTestContext>(); }

void EndTestContext() { gTestContext.reset(); }

TTestContext& TestContext() {
    if (!gTestContext) StartTestContext();
    return *gTestContext;
}

TAppContext& TestServices() { return gTestServices ? *gTestServices : TestContext(); }

TScopedTestServices::TScopedTestServices(TAppContext& services) : previous_(gTestServices) {
    gTestServices = &services;
}

TScopedTestServices::~TScopedTestServices() { gTestServices = previous_; }

int16_t ClaimTestTakeNumber(const std::filesystem::path& dir) { return TestServices().TakeNumbers().Claim(dir); }

TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamsora-test-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string's own buffer, so pattern holds the real
    // name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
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
    // Directory iteration has no defined order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> MakeWaveImage(const TPcmFormat& format, const std::vector<int16_t>& samples) {
    const uint32_t dataSize = uint32_t(samples.size() * format.BytesPerSample());
    // RIFF chunks are padded to an even length. Three 8-bit samples give a dataSize of 3 and a
    // fourth, zero byte, which the size passed to the header leaves out.
    std::vector<uint8_t> image(kWaveHeaderBytes + dataSize + (dataSize & 1), 0);
    BuildWaveHeader(image.data(), format, dataSize);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (format.BytesPerSample() == 1) {
            // Eight-bit WAVE data is unsigned around 128: −32768 becomes 0, 0 becomes 128 and
            // 32767 becomes 255.
            image[kWaveHeaderBytes + i] = uint8_t((samples[i] >> 8) + 128);
        } else {
            PutLe16(&image[kWaveHeaderBytes + 2 * i], uint16_t(samples[i]));
        }
    }
    return image;
}

std::vector<int16_t> ToneSamples(TWaveShape shape, int16_t amplitude, uint32_t period, uint32_t frames, int channels) {
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f) {
        // Taking the phase from the remainder makes every period identical to the last bit. The
        // period must not be 0. A square of period 5 has two positive and three negative frames.
        const uint32_t phase = f % period;
        const int16_t v = shape == TWaveShape::Square
                              ? int16_t(phase < period / 2 ? amplitude : -amplitude)
                              : int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * phase / period)));
        for (int c = 0; c < channels; ++c) samples.push_back(v);
    }
    return samples;
}

// The arithmetic is unsigned, so values below 15000 wrap before the cast to int16_t brings them
// back as negatives: frame 0 of channel 0 gives −15000 and of channel 1 −14000.
std::vector<int16_t> RampSamples(uint32_t frames, int channels) {
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) samples.push_back(int16_t((f * 7 + c * 1000) % 30000 - 15000));
    return samples;
}

// A linear congruential generator that relies on 32-bit wraparound. The upper half of the state is
// used because the low bits of such a generator repeat after short periods. The same seed gives
// the same samples.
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
    auto take = std::make_unique<TSample>(TestServices(), nullptr, ClaimTestTakeNumber(dir), dir, false, false);
    if (!take->Load(file, nullptr)) throw std::runtime_error("MakeTake: load failed");
    take->Mark().Push(0, take->Length());
    std::filesystem::remove(file);
    return take;
}

std::unique_ptr<TSample> MakeSparseTake(const std::filesystem::path& dir, const TPcmFormat& format, uint32_t frames) {
    const auto file = dir / ("sparse-" + std::to_string(frames) + ".wav");
    const uint32_t bytes = frames * format.blockAlign;
    uint8_t header[kWaveHeaderBytes];
    BuildWaveHeader(header, format, bytes);
    WriteFileBytes(file, std::vector<uint8_t>(header, header + kWaveHeaderBytes));
    std::filesystem::resize_file(file, uint64_t(bytes) + kWaveHeaderBytes);
    auto take = std::make_unique<TSample>(TestServices(), nullptr, ClaimTestTakeNumber(dir), dir, true, false);
    if (!take->Load(file, nullptr) || take->Store().Path() != file)
        throw std::runtime_error("MakeSparseTake: not edited in place");
    take->Mark().Push(0, take->Length());
    return take;
}

uint32_t LongestTakeFrames(const TPcmFormat& format) { return uint32_t(kMaxWaveDataBytes / format.blockAlign); }

// Opens and closes the store itself, so a caller that needs the store afterwards has to open it
// again. A store that does not open gives an empty vector.
std::vector<int16_t> TakeSamples(TSample& take) {
    std::vector<int16_t> samples;
    if (!take.Store().Open()) return samples;
    for (uint32_t f = 0; f < take.Length(); ++f)
        for (int c = 0; c < take.Format().channels; ++c) samples.push_back(take.ReadSample(f, c));
    take.Store().Close();
    return samples;
}

// The output names are fixed, so programs running at the same time need separate scratch
// directories. The dup2 copies do not inherit O_CLOEXEC, so after execve only descriptors 0, 1 and
// 2 remain of those opened here. A failed execve shows up as exit code 127.
TBackgroundProgram::TBackgroundProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                                       const TProgramLimits& limits)
    : outPath_(scratch / "run.stdout"), errPath_(scratch / "run.stderr") {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a threaded process.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Limits are set in the child alone, so the test process keeps its own. The file-size
        // limit also applies to the files that catch stdout and stderr.
        if (limits.fileBytes) {
            const rlimit limit{limits.fileBytes, limits.fileBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (limits.addressBytes) {
            const rlimit limit{limits.addressBytes, limits.addressBytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execve(args[0], args.data(), environ);
        ::_exit(127);
    }
    for (const int fd : {in, out, err})
        if (fd >= 0) ::close(fd);
}

// Once a child is reaped its pid may belong to another process, so nothing is signalled then.
// Waiting after the kill leaves no zombie.
TBackgroundProgram::~TBackgroundProgram() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
}

// waitpid hands out an exit status only once, so it is kept in status_ and reaped_ tells Wait not
// to ask again.
bool TBackgroundProgram::Running() {
    if (pid_ <= 0 || reaped_) return false;
    if (::waitpid(pid_, &status_, WNOHANG) != pid_) return true;
    reaped_ = true;
    return false;
}

void TBackgroundProgram::Signal(int signal) {
    if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

// Blocks only if Running has not already collected the child. A child ended by a signal keeps
// exitCode −1 and sets signal. The files are read after the end, when the child writes no more.
TProgramRun TBackgroundProgram::Wait() {
    TProgramRun run;
    if (pid_ <= 0) {
        run.err = "cannot start the program";
        return run;
    }
    if (!reaped_ && ::waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
    if (reaped_ && WIFEXITED(status_)) run.exitCode = WEXITSTATUS(status_);
    if (reaped_ && WIFSIGNALED(status_)) run.signal = WTERMSIG(status_);
    const auto out = ReadFileBytes(outPath_), err = ReadFileBytes(errPath_);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

TProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                       const TProgramLimits& limits) {
    return TBackgroundProgram(argv, scratch, limits).Wait();
}

std::string CliPath() {
    const char* cli = std::getenv("TAMSORA_CLI");
    return cli ? cli : "";
}

// Reads the samples first, because TakeSamples closes the store, and then opens both stores for
// the comparison. It stops after the first block that disagrees.
std::string SummaryMismatch(TSample& take, const std::filesystem::path& dir) {
    const std::vector<int16_t> samples = TakeSamples(take);
    auto fresh = MakeTake(dir, take.Format(), samples);
    if (!take.Store().Open() || !fresh->Store().Open()) return "the store does not open";
    std::string mismatch;
    const uint32_t frames = take.Length();
    for (int level = 0; level < TExtremesSummary::kLevels && mismatch.empty(); ++level) {
        // A block of level 1 spans kBlockFrames blocks of level 0. The unit is 64 bits wide so
        // that b * unit cannot wrap near the end of a long take.
        const uint64_t unit = level == 0 ? TExtremesSummary::kBlockFrames
                                         : uint64_t(TExtremesSummary::kBlockFrames) * TExtremesSummary::kBlockFrames;
        for (uint64_t b = 0; b * unit < frames && mismatch.empty(); ++b) {
            const std::string where = "level " + std::to_string(level) + " block " + std::to_string(b);
            TFrameExtremes kept, expected, read, freshRead;
            // An entry the take does not hold is no mismatch; only one that is known has to equal
            // the fresh one.
            if (take.Extremes().KnownEntry(level, uint32_t(b), kept) &&
                !(fresh->Extremes().KnownEntry(level, uint32_t(b), expected) && kept == expected))
                mismatch = where + ": a stale entry is kept";
            const uint32_t end = uint32_t(std::min<uint64_t>((b + 1) * unit, frames));
            // If this check fails too, its text replaces the one about a stale entry.
            if (!take.Extremes().Extremes(uint32_t(b * unit), end, read) ||
                !fresh->Extremes().Extremes(uint32_t(b * unit), end, freshRead) || !(read == freshRead))
                mismatch = where + ": the extremes read differ";
        }
    }
    take.Store().Close();
    fresh->Store().Close();
    return mismatch;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the deadline, so it runs at least once even with a bound of
    // 0. The steady clock ignores changes of the system time.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool InTestCommand() {
    const char* flag = std::getenv("TAMSORA_TEST_COMMAND");
    // Unset, empty and "0" all count as no.
    return flag && *flag && std::string(flag) != "0";
}

std::string CliDeviceNumber(const std::string& section, const std::string& name, const std::filesystem::path& scratch) {
    std::istringstream lines(RunProgram({CliPath(), "devices"}, scratch).out);
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        // A line that starts with the section name opens it, and the next non-empty line without a
        // leading space closes it. From an entry such as "  3: Name" the text between column 2 and
        // the colon, "3", is returned; the first match wins.
        if (line.rfind(section, 0) == 0) inSection = true;
        else if (!line.empty() && line[0] != ' ') inSection = false;
        else if (inSection && line.find(name) != std::string::npos) return line.substr(2, line.find(':') - 2);
    }
    return "";
}

TScopedEnvironment::TScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) Set(name, value);
}

TScopedEnvironment::~TScopedEnvironment() {
    // Undone in reverse, so a variable set twice gets its first value back: with A=1 set to 2 and
    // then 3, the restores give 2 and then 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->was) setenv(it->name.c_str(), it->value.c_str(), 1);
        else unsetenv(it->name.c_str());
    }
}

void TScopedEnvironment::Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The
    // flag tells an unset variable from an empty one.
    saved_.push_back({name, old != nullptr, old ? old : ""});
    setenv(name.c_str(), value.c_str(), 1);
}

TSmallDisk::TSmallDisk() {
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, "size=3000k,mode=0700") == 0;
}

TSmallDisk::~TSmallDisk() {
    // The lazy unmount works even while files are still open. It runs before dir_ is destroyed, so
    // the directory is no longer a mount point when it is removed.
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
}

void TSmallDisk::LeaveFree(uint64_t bytes) {
    struct statvfs st;
    if (::statvfs(dir_.Path().c_str(), &st) != 0) return;
    const uint64_t free = uint64_t(st.f_bavail) * st.f_frsize;
    // Real bytes are written, since a file merely resized would be sparse and use no space. With
    // 3072000 bytes free and 4096 asked for, the filler takes 3067904.
    if (free > bytes) WriteFileBytes(dir_ / "filler", std::vector<uint8_t>(size_t(free - bytes), 1));
}
