#include "noise_profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>

#include "channel_blocks.h"
#include "core/file_checks.h"
#include "core/file_transfer.h"
#include "core/positioned_io.h"
#include "real_fft.h"

namespace {

constexpr std::string_view kSignature = "Tamsora noise profile 1";
constexpr uint32_t kMaxRate = 999999999;
constexpr uint32_t kMinSize = 256, kMaxSize = 65536;
constexpr int kMaxChannels = 8;
// A profile file is small; anything far larger is not one.
constexpr uint64_t kMaxFileBytes = 16u << 20;

bool PowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The next whitespace-separated word of text from at on, "" at the end.
std::string_view NextWord(std::string_view text, size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const size_t start = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return text.substr(start, at - start);
}

bool ParseWhole(std::string_view word, uint32_t& value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

bool ParsePower(std::string_view word, float& value) {
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value) && value >= 0;
}

// "key N" with N within [low, high].
bool ParseField(std::string_view text, size_t& at, std::string_view key, uint32_t low, uint32_t high,
                uint32_t& value, std::string& error) {
    if (NextWord(text, at) != key || !ParseWhole(NextWord(text, at), value) || value < low || value > high) {
        error = "its \"" + std::string(key) + "\" line is missing or out of range";
        return false;
    }
    return true;
}

}  // namespace

uint32_t NoiseFrameSize(uint32_t rate) {
    const double target = 0.046 * rate;
    uint32_t n = kMinSize;
    while (n < kMaxSize && std::abs(2.0 * n - target) < std::abs(double(n) - target)) n *= 2;
    return n;
}

std::vector<float> HannWindow(uint32_t n) {
    std::vector<float> w(n);
    for (uint32_t i = 0; i < n; ++i) w[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n));
    return w;
}

bool LearnNoiseProfile(TSample& take, TNoiseProfile& profile, std::string& error) {
    const uint32_t n = NoiseFrameSize(take.Format().samplesPerSec);
    const uint32_t hop = n / kNoiseFrameOverlap;
    const uint32_t from = take.Mark().From(), to = take.Mark().To();
    if (to - from < n) {
        error = "The noise stretch is too short: mark at least " +
                std::to_string((uint64_t(n) * 1000 + take.Format().samplesPerSec - 1) / take.Format().samplesPerSec) +
                " ms of noise.";
        return false;
    }
    if (!take.Store().Open()) return false;
    TChannelBlocks blocks(take);
    TRealFft fft(n);
    const std::vector<float> window = HannWindow(n);
    profile.rate = take.Format().samplesPerSec;
    profile.size = n;
    profile.power.assign(size_t(blocks.Count()), std::vector<float>(fft.Bins(), 0.0f));
    std::vector<std::vector<double>> sums(size_t(blocks.Count()), std::vector<double>(fft.Bins(), 0.0));
    std::vector<std::vector<float>> frame(size_t(blocks.Count()));
    std::vector<float> windowed(n);
    std::vector<std::complex<float>> bins(fft.Bins());
    uint32_t frames = 0;
    for (uint64_t at = from; at + n <= to; at += hop, ++frames) {
        blocks.Read(int64_t(at), n, frame);
        for (int k = 0; k < blocks.Count(); ++k) {
            for (uint32_t i = 0; i < n; ++i) windowed[i] = frame[k][i] * window[i];
            fft.Forward(windowed.data(), bins.data());
            for (uint32_t b = 0; b < fft.Bins(); ++b) sums[k][b] += std::norm(bins[b]);
        }
    }
    take.Store().Close();
    for (int k = 0; k < blocks.Count(); ++k)
        for (uint32_t b = 0; b < fft.Bins(); ++b) profile.power[k][b] = float(sums[k][b] / frames);
    return true;
}

std::string FormatNoiseProfile(const TNoiseProfile& profile) {
    std::ostringstream out;
    out << kSignature << "\nrate " << profile.rate << "\nsize " << profile.size << "\nchannels "
        << profile.power.size() << '\n';
    out.precision(9);
    for (size_t c = 0; c < profile.power.size(); ++c) {
        out << c;
        for (const float p : profile.power[c]) out << ' ' << p;
        out << '\n';
    }
    return out.str();
}

bool ParseNoiseProfile(std::string_view text, TNoiseProfile& profile, std::string& error) {
    const size_t firstLine = text.find('\n');
    if (text.substr(0, firstLine) != kSignature) {
        error = "it is not a noise profile";
        return false;
    }
    size_t at = std::min(firstLine, text.size());
    uint32_t rate = 0, size = 0, channels = 0;
    if (!ParseField(text, at, "rate", 1, kMaxRate, rate, error) ||
        !ParseField(text, at, "size", kMinSize, kMaxSize, size, error) ||
        !ParseField(text, at, "channels", 1, kMaxChannels, channels, error))
        return false;
    if (!PowerOfTwo(size)) {
        error = "its size is not a power of two";
        return false;
    }
    TNoiseProfile read{rate, size, std::vector<std::vector<float>>(channels, std::vector<float>(size / 2 + 1))};
    for (uint32_t c = 0; c < channels; ++c) {
        uint32_t number = 0;
        if (!ParseWhole(NextWord(text, at), number) || number != c) {
            error = "channel " + std::to_string(c) + " is missing";
            return false;
        }
        for (float& p : read.power[c]) {
            if (!ParsePower(NextWord(text, at), p)) {
                error = "channel " + std::to_string(c) + " has a missing or invalid power";
                return false;
            }
        }
    }
    if (!NextWord(text, at).empty()) {
        error = "it holds more than its channels";
        return false;
    }
    profile = std::move(read);
    return true;
}

bool WriteNoiseProfile(TMessages& messages, const TNoiseProfile& profile, const std::filesystem::path& path, std::string& error) {
    const std::string text = FormatNoiseProfile(profile);
    TReplacementFile file(messages, path);
    if (!file.Create()) {
        error = "Cannot write to " + path.string();
        return false;
    }
    if (WriteFullyAt(file.File().fd, text.data(), text.size(), 0) != text.size() || !file.Commit()) {
        error = "Cannot write to " + path.string();
        return false;
    }
    return true;
}

bool ReadNoiseProfile(const std::filesystem::path& path, TNoiseProfile& profile, std::string& error) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        error = "Cannot open file " + path.string();
        return false;
    }
    std::string text;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() + size_t(n) > kMaxFileBytes) break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    if (n != 0) {
        error = path.string() + (n > 0 ? " is too large for a noise profile." : ": cannot be read.");
        return false;
    }
    std::string why;
    if (!ParseNoiseProfile(text, profile, why)) {
        error = path.string() + " is not a valid noise profile: " + why + ".";
        return false;
    }
    return true;
}
