// Times the spectrogram of a whole take at each accuracy, and one 1024-point
// Fft against a direct DFT of the same points. Prints "name seconds" lines.
// Usage: spectral_bench FILE.wav
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "core/app_context.h"
#include "core/sample.h"
#include "core/temp_dir.h"
#include "spectral/fft.h"
#include "spectral/spectrogram_image.h"

namespace {

using TClock = std::chrono::steady_clock;

// A larger count makes the minimum steadier but lengthens each measurement in proportion.
constexpr int kRepeats = 3;
constexpr uint32_t kPoints = 1024;

template <class TWork>
double FastestSeconds(int repeats, TWork work) {
    // Larger than a real run can take, so the first run replaces it. With no repeats it would be
    // returned unchanged.
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const auto start = TClock::now();
        work();
        // The minimum is kept because other load on the machine can only add time to a run.
        best = std::min(best, std::chrono::duration<double>(TClock::now() - start).count());
    }
    return best;
}

// The transform by its definition, with cos and sin per term.
void DirectDft(const std::vector<TComplex>& x, std::vector<TComplex>& out) {
    const uint32_t n = uint32_t(x.size());
    // Scaling by 1/sqrt(n), which is 1/32 for 1024 points, keeps the signal's energy unchanged.
    const double scale = 1.0 / std::sqrt(double(n));
    for (uint32_t j = 0; j < n; ++j) {
        double re = 0, im = 0;
        for (uint32_t k = 0; k < n; ++k) {
            // The angle repeats every n steps, so the product is reduced first, which keeps the
            // argument small and exact. For n = 1024 and j = k = 1023 the product 1046529 leaves
            // 1, so the angle is 2π/1024. The 64-bit product cannot wrap.
            const double a = 2.0 * std::numbers::pi * double((uint64_t(j) * k) % n) / n;
            const double c = std::cos(a), s = std::sin(a);
            // Complex product of x[k] with c + i·s, so the exponent is positive.
            re += x[k].re * c - x[k].im * s;
            im += x[k].re * s + x[k].im * c;
        }
        out[j] = TComplex(float(re * scale), float(im * scale));
    }
}

void BenchFft(TMessages& messages) {
    TComplexArray data(messages, kPoints), work(messages, kPoints), twiddles(messages, kPoints);
    if (!MakeTwiddles(twiddles, false) || !data.Lock() || !work.Lock() || !twiddles.Lock()) return;
    std::vector<TComplex> input(kPoints), direct(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i)
        input[i] = TComplex(float(std::sin(i * 0.37)), float(std::cos(i * 0.11)));
    constexpr int kFftCalls = 2000;
    const double fft = FastestSeconds(kRepeats, [&] {
        for (int c = 0; c < kFftCalls; ++c) {
            for (uint32_t i = 0; i < kPoints; ++i) data.Data()[i] = input[i];
            Fft(kPoints, data, work, twiddles);
        }
    }) / kFftCalls;
    const double dft = FastestSeconds(kRepeats, [&] { DirectDft(input, direct); });
    std::printf("fft1024 %.9f\ndft1024 %.9f\n", fft, dft);
}

bool BenchSpectrogram(TAppContext& services, const char* path) {
    const std::filesystem::path dir = PrivateTempDir("", services);
    if (dir.empty()) return false;
    TSample take(services, nullptr, services.TakeNumbers().Claim(dir), dir, false, false);
    if (!take.Load(path, nullptr)) return false;
    take.Mark().Push(0, take.Length());
    for (int16_t accuracy = 0; accuracy <= 2; ++accuracy) {
        bool complete = true;
        const double seconds = FastestSeconds(kRepeats, [&] {
            TSpectrogramImage image;
            complete = complete && ComputeSpectrogram(take, accuracy, 1, nullptr, image) ==
                                       TSpectrogramOutcome::Complete;
        });
        if (!complete) return false;
        std::printf("spectrogram%d %.6f\n", int(accuracy), seconds);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: spectral_bench FILE.wav\n");
        return 2;
    }
    TAppContext services;
    BenchFft(services);
    return BenchSpectrogram(services, argv[1]) ? 0 : 1;
}
