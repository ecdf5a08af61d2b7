#include "equalizer.h"

#include <algorithm>
#include <numbers>
#include <vector>

#include "core/app_context.h"
#include "core/profile.h"
#include "core/sample.h"
#include "effect_runner.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

float BandQuality(float gain, float bandwidth) {
    const float width = std::exp2(bandwidth) - 1;
    return (gain <= 1 ? 1.0f : gain) / width;
}

namespace {

// Gains in Q11 (2048 = unity) as unsigned 16-bit values.
uint16_t GainQ11(float gain) { return uint16_t(std::clamp(std::trunc(double(gain) * 2048), 0.0, 65535.0)); }

// One band of the equalizer: a band-pass per channel of the take.
struct TBand {
    // Indexed by the take's channel number, not by position in the channel list, so there is one
    // filter for each channel, selected or not.
    std::vector<TBandPass> filters;
    int32_t gain;  // Q11
};

// Frames filtered at a time: every band runs over a block before the next
// band does (each band still sees its inputs in frame order), so a filter's
// state stays in registers. The runner's blocks end at multiples of it.
constexpr uint32_t kBlockFrames = 1024;

#if defined(__x86_64__)
// The boosts on a processor with AVX: every band on every channel side by
// side, four lanes to a vector (lane l: band l / kChannels on channel l %
// kChannels; lanes past the bands have every coefficient 0 and add nothing),
// so that the bands' recursions overlap. Each lane's recursion is
// TBandPass::Process's arithmetic, operation for operation. The rest of a
// band's part, FromQ14(y) × (gain − 2048) / 2048 in 64-bit integers, is
// computed in doubles, where every value is a whole number below 2^53 and so
// every step exact: the truncating divisions by powers of two become
// multiplications and truncations, the clamp a max and a min. The parts are
// summed per channel, exactly, and added to t.
template <int kVectors, int kChannels>
__attribute__((target("avx"))) void BoostOnAvx(std::vector<TBand>& boosts, const TChannelList& channels,
                                               const int32_t (*o)[kBlockFrames], int64_t (*t)[kBlockFrames],
                                               uint32_t n) {
    constexpr int kLanes = 4 * kVectors;
    alignas(32) double a0[kLanes] = {}, b1[kLanes] = {}, b2[kLanes] = {}, x1[kLanes] = {}, x2[kLanes] = {},
                       y1[kLanes] = {}, y2[kLanes] = {}, g[kLanes] = {};
    const auto filter = [&](int l) -> TBandPass& {
        return boosts[size_t(l / kChannels)].filters[size_t(channels.channel[l % kChannels])];
    };
    const int used = int(boosts.size()) * kChannels;
    for (int l = 0; l < used; ++l) {
        const TBandPass::TState s = filter(l).State();
        a0[l] = s.a0, b1[l] = s.b1, b2[l] = s.b2, x1[l] = s.x1, x2[l] = s.x2, y1[l] = s.y1, y2[l] = s.y2;
        // The input is already in t once, so a boost adds only what its gain has above unity.
        g[l] = boosts[size_t(l / kChannels)].gain - 2048;
    }
    __m256d A0[kVectors], B1[kVectors], B2[kVectors], X1[kVectors], X2[kVectors], Y1[kVectors], Y2[kVectors],
        G[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        A0[v] = _mm256_load_pd(a0 + 4 * v), B1[v] = _mm256_load_pd(b1 + 4 * v), B2[v] = _mm256_load_pd(b2 + 4 * v);
        X1[v] = _mm256_load_pd(x1 + 4 * v), X2[v] = _mm256_load_pd(x2 + 4 * v);
        Y1[v] = _mm256_load_pd(y1 + 4 * v), Y2[v] = _mm256_load_pd(y2 + 4 * v), G[v] = _mm256_load_pd(g + 4 * v);
    }
    constexpr int kTruncate = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m256d toQ14 = _mm256_set1_pd(16384), fromQ14 = _mm256_set1_pd(1.0 / 16384),
                  fromQ11 = _mm256_set1_pd(1.0 / 2048), lowest = _mm256_set1_pd(INT32_MIN),
                  highest = _mm256_set1_pd(INT32_MAX);
    for (uint32_t j = 0; j < n; ++j) {
        // _mm256_set_pd takes its highest lane first, so even lanes get channel 0 and odd lanes
        // channel 1, matching the layout used by filter above.
        const __m256d x = _mm256_mul_pd(kChannels == 2 ? _mm256_set_pd(o[1][j], o[0][j], o[1][j], o[0][j])
                                                       : _mm256_set1_pd(o[0][j]),
                                        toQ14);
        __m256d sum = _mm256_setzero_pd();
        for (int v = 0; v < kVectors; ++v) {
            // The operations are grouped exactly as in TBandPass::Process. Regrouping them could
            // round differently and make the result depend on the processor.
            const __m256d feedback = _mm256_add_pd(_mm256_mul_pd(B1[v], Y1[v]), _mm256_mul_pd(B2[v], Y2[v]));
            const __m256d y =
                _mm256_round_pd(_mm256_sub_pd(_mm256_mul_pd(A0[v], _mm256_sub_pd(x, X2[v])), feedback), kTruncate);
            // The older history has to be filled before the newer one is overwritten.
            X2[v] = X1[v], X1[v] = x, Y2[v] = Y1[v], Y1[v] = y;
            const __m256d q = _mm256_min_pd(
                _mm256_max_pd(_mm256_round_pd(_mm256_mul_pd(y, fromQ14), kTruncate), lowest), highest);
            // Each lane is truncated before it is added, as the scalar loop does for each band;
            // truncating only the sum could differ by a few units.
            sum = _mm256_add_pd(sum, _mm256_round_pd(_mm256_mul_pd(_mm256_mul_pd(q, G[v]), fromQ11), kTruncate));
        }
        // Folds the upper two lanes onto the lower two. On two channels this leaves lanes 0 + 2
        // for channel 0 and 1 + 3 for channel 1; on one channel the two halves still have to be
        // added.
        const __m128d halves = _mm_add_pd(_mm256_castpd256_pd128(sum), _mm256_extractf128_pd(sum, 1));
        if constexpr (kChannels == 2) {
            t[0][j] += int64_t(_mm_cvtsd_f64(halves));
            t[1][j] += int64_t(_mm_cvtsd_f64(_mm_unpackhi_pd(halves, halves)));
        } else {
            t[0][j] += int64_t(_mm_cvtsd_f64(_mm_add_sd(halves, _mm_unpackhi_pd(halves, halves))));
        }
    }
    for (int v = 0; v < kVectors; ++v) {
        _mm256_store_pd(x1 + 4 * v, X1[v]), _mm256_store_pd(x2 + 4 * v, X2[v]);
        _mm256_store_pd(y1 + 4 * v, Y1[v]), _mm256_store_pd(y2 + 4 * v, Y2[v]);
    }
    // Hands the histories back so the next block continues where this one ended. Idle lanes have
    // no filter to return to, hence the limit.
    for (int l = 0; l < used; ++l) filter(l).SetHistories({a0[l], b1[l], b2[l], x1[l], x2[l], y1[l], y2[l]});
}

template <int kChannels>
bool BoostOnAvx(std::vector<TBand>& boosts, const TChannelList& channels, const int32_t (*o)[kBlockFrames],
                int64_t (*t)[kBlockFrames], uint32_t n) {
    // Rounds the lanes up to whole vectors: three boosts on two channels are 6 lanes, so 2 vectors
    // with two lanes idle.
    switch ((boosts.size() * kChannels + 3) / 4) {
    case 1: BoostOnAvx<1, kChannels>(boosts, channels, o, t, n); return true;
    case 2: BoostOnAvx<2, kChannels>(boosts, channels, o, t, n); return true;
    case 3: BoostOnAvx<3, kChannels>(boosts, channels, o, t, n); return true;
    default: return false;  // more bands than six on two channels
    }
}

// Whether the boosts ran on AVX.
bool BoostedOnAvx(std::vector<TBand>& boosts, const TChannelList& channels, const int32_t (*o)[kBlockFrames],
                  int64_t (*t)[kBlockFrames], uint32_t n) {
    // False for no boosts is harmless: the caller's scalar path then builds an empty lane list.
    if (boosts.empty() || !__builtin_cpu_supports("avx")) return false;
    return channels.count == 2 ? BoostOnAvx<2>(boosts, channels, o, t, n) : BoostOnAvx<1>(boosts, channels, o, t, n);
}
#else
// On other processors FilterBlock runs its scalar loop for all boosts.
bool BoostedOnAvx(std::vector<TBand>&, const TChannelList&, const int32_t (*)[kBlockFrames],
                  int64_t (*)[kBlockFrames], uint32_t) {
    return false;
}
#endif

// The boosts add, in band order, the band of o to t; the cuts then take,
// in series, (1 − gain) of the band out of t. Two independent filters run
// side by side wherever there are two (boost bands, channels), so that one
// filter's recursion does not wait for the other's.
TAMSORA_FILTER_TARGETS void FilterBlock(std::vector<TBand>& boosts, std::vector<TBand>& cuts,
                                        const TChannelList& channels, const int32_t (*o)[kBlockFrames],
                                        int64_t (*t)[kBlockFrames], uint32_t n) {
    struct TLane {
        TBand* band;
        int k;  // index into the channel list
    };
    // Without AVX, two lanes (a band on a channel) at a time.
    std::vector<TLane> lanes;
    if (!BoostedOnAvx(boosts, channels, o, t, n))
        for (TBand& band : boosts)
            for (int k = 0; k < channels.count; ++k) lanes.push_back({&band, k});
    // Three boosts on one channel run as one pair and a single; on two channels they make three
    // pairs. The pairing does not affect the result, because each lane reads o, which stays
    // unchanged, and only adds to t.
    for (size_t l = 0; l < lanes.size(); l += 2) {
        const TLane a = lanes[l], b = l + 1 < lanes.size() ? lanes[l + 1] : TLane{nullptr, 0};
        TBandPass& fa = a.band->filters[size_t(channels.channel[a.k])];
        // A local copy can stay in registers during the loop; it must be written back afterwards
        // or the next block would start from stale histories.
        TBandPass filterA = fa;
        // A gain of 4096 (2×) gives 2048 here, so the band's output is added exactly once more to
        // the input already in t.
        const int64_t ga = a.band->gain - 2048;
        if (!b.band) {
            for (uint32_t j = 0; j < n; ++j) t[a.k][j] += int64_t(filterA.Process(o[a.k][j])) * ga / 2048;
        } else {
            TBandPass& fb = b.band->filters[size_t(channels.channel[b.k])];
            TBandPass filterB = fb;
            const int64_t gb = b.band->gain - 2048;
            for (uint32_t j = 0; j < n; ++j) {
                const int64_t va = int64_t(filterA.Process(o[a.k][j])) * ga / 2048;
                const int64_t vb = int64_t(filterB.Process(o[b.k][j])) * gb / 2048;
                t[a.k][j] += va;
                t[b.k][j] += vb;
            }
            fb = filterB;
        }
        fa = filterA;
    }
    // Equals x − v·(2048 − g) ÷ 2048. With g = 1024 and a band v equal to x = 1000, the result is
    // 500: the band is halved, and whatever lies outside it passes. The filter takes 32 bits, so
    // its input is clamped while x itself keeps its 64-bit value.
    const auto cut = [](TBandPass& filter, int64_t g, int64_t& x) {
        const int64_t v = filter.Process(ClampToInt32(x));
        x = ((x - v) * (2048 - g) + x * g) / 2048;
    };
    // Each cut reads what the boosts and the earlier cuts left in t, so this loop has to come
    // after the boosts.
    for (TBand& band : cuts) {
        TBandPass& f0 = band.filters[size_t(channels.channel[0])];
        TBandPass filter0 = f0;
        if (channels.count == 2) {
            TBandPass& f1 = band.filters[size_t(channels.channel[1])];
            TBandPass filter1 = f1;
            for (uint32_t j = 0; j < n; ++j) {
                cut(filter0, band.gain, t[0][j]);
                cut(filter1, band.gain, t[1][j]);
            }
            f1 = filter1;
        } else if (channels.count == 1) {
            for (uint32_t j = 0; j < n; ++j) cut(filter0, band.gain, t[0][j]);
        }
        f0 = filter0;
    }
}

}  // namespace

namespace {

// The bands over the selected channels: each block's samples scaled by the
// overall gain, filtered, limited and written back.
class TEqualizerKernel {
public:
    static constexpr uint32_t kBlockFrames = ::kBlockFrames;

    TEqualizerKernel(std::vector<TBand> boosts, std::vector<TBand> cuts, int32_t overall, const TChannelList& channels)
        : boosts_(std::move(boosts)), cuts_(std::move(cuts)), overall_(overall), channels_(channels),
          oBuffer_(2 * kBlockFrames), tBuffer_(2 * kBlockFrames) {}

    template <class TBlock>
    void operator()(const TBlock& block, uint32_t& clipped) {
        const auto o = reinterpret_cast<int32_t(*)[kBlockFrames]>(oBuffer_.data());
        const auto t = reinterpret_cast<int64_t(*)[kBlockFrames]>(tBuffer_.data());
        const int nc = channels_.count;
        const uint32_t n = block.frames;
        for (uint32_t j = 0; j < n; ++j)
            for (int k = 0; k < nc; ++k) t[k][j] = o[k][j] = block.Load(j, channels_.channel[k]) * overall_ / 2048;
        FilterBlock(boosts_, cuts_, channels_, o, t, n);
        using S = typename TBlock::TFormat;
        uint32_t limited = 0;
        for (uint32_t j = 0; j < n; ++j)
            for (int k = 0; k < nc; ++k) block.Store(j, channels_.channel[k], S::Limit(t[k][j], limited));
        clipped += limited;
    }

private:
    std::vector<TBand> boosts_, cuts_;
    int32_t overall_;  // Q11
    TChannelList channels_;
    std::vector<int32_t> oBuffer_;
    std::vector<int64_t> tBuffer_;
};

}  // namespace

bool Equalize(TEffectTarget target, const int32_t centres[], const float bandwidths[], const float gains[],
              int bandCount, float overallGain, TProgressToken& progress) {
    return target.Run(progress, "Equalizing", [&](auto& frame) {
        if (!frame.Begin()) return false;
        const int32_t rate = int32_t(frame.Format().samplesPerSec);
        const size_t channelCount = frame.Format().channels;
        std::vector<TBand> boosts, cuts;
        for (int k = 0; k < bandCount; ++k) {
            const int32_t g = GainQ11(gains[k]);
            if (g == 2048) continue;  // never runs
            const TBandPass filter(rate, centres[k], BandQuality(gains[k], bandwidths[k]));
            (g > 2048 ? boosts : cuts).push_back({std::vector<TBandPass>(channelCount, filter), g});
        }
        TEqualizerKernel kernel(std::move(boosts), std::move(cuts), GainQ11(overallGain), TChannelList(frame));
        if (!RunKernel(frame, kernel)) return false;
        frame.Finish();
        return true;
    });
}

// Position −12 is +6 dB, a gain of about 1.995; 0 gives 1, and 30 gives about 0.178 (−15 dB).
double PositionGain(int position) { return std::pow(10.0, -position / 40.0); }

namespace {

const char kFileSection[] = "Tamsora";

}  // namespace

bool WriteEqualizerFile(TMessages& messages, const std::filesystem::path& file,
                        const std::array<TEqualizerFileBand, 6>& bands) {
    TProfile profile(file);
    profile.Load();
    for (int i = 0; i < 6; ++i) {
        profile.SetInt(kFileSection, EqualizerKey("Volume", i), bands[i].position);
        profile.SetString(kFileSection, EqualizerKey("CenterFreq", i), bands[i].centreText);
        profile.SetInt(kFileSection, EqualizerKey("BandWidth", i), BandwidthMillis(bands[i].bandwidth));
    }
    if (profile.Save()) return true;
    messages.ErrorBox("Cannot write to ", file.string());
    return false;
}

std::array<TEqualizerBand, 6> ReadEqualizerFile(const std::filesystem::path& file) {
    TProfile profile(file);
    profile.Load();
    std::array<TEqualizerBand, 6> bands;
    for (int i = 0; i < 6; ++i) {
        bands[i].position = int16_t(profile.GetSignedInt(kFileSection, EqualizerKey("Volume", i), 0));
        bands[i].centre = profile.GetInt(kFileSection, EqualizerKey("CenterFreq", i), 5000);
        bands[i].bandwidth = float(profile.GetInt(kFileSection, EqualizerKey("BandWidth", i), 1000) / 1000.0);
    }
    return bands;
}

// The filters here are only placeholders, and the gains start at 0, which ResponseAt would treat
// as full cuts. Update has to run before the first plot.
TEqualizerResponse::TEqualizerResponse(int32_t rate) : rate_(rate), filters_(6, TBandPass(rate, 0, 1)) {}

void TEqualizerResponse::Update(const std::array<TEqualizerBand, 6>& bands, int overallPosition) {
    overallPosition_ = overallPosition;
    for (int i = 0; i < 6; ++i) {
        gains_[i] = PositionGain(bands[i].position);
        // Uses the same quality rule as Equalize, so the plotted bands have the width of the
        // applied ones.
        filters_[i] = TBandPass(rate_, bands[i].centre, BandQuality(float(gains_[i]), bands[i].bandwidth));
    }
}

// At a rate of 44100, x = 0 is 22 Hz, x = 0.5 is 697 Hz and x = 1 is 22050 Hz, each cut to whole
// hertz.
float TEqualizerResponse::ResponseAt(double x) const {
    const int32_t f = int32_t(std::pow(10.0, 3 * x) * rate_ / 2000);
    const double omega = f * 2 * std::numbers::pi / rate_;
    // The positive angle gives the complex conjugate of the usual response. The coefficients and
    // gains are real, so the magnitude, all that is used below, is the same.
    const std::complex<double> u1 = std::polar(1.0, omega);
    const std::complex<double> u2 = u1 * u1;
    std::complex<double> h = 1;
    // Boosts are summed before the cuts multiply, as in FilterBlock; a gain of exactly 1 falls in
    // neither loop.
    for (int i = 0; i < 6; ++i)
        if (gains_[i] > 1) h += (gains_[i] - 1) * filters_[i].Response(u1, u2);
    // The factor reduces to 1 − (1 − gain)·H. At the centre, where H is 1, it is the gain itself.
    for (int i = 0; i < 6; ++i)
        if (gains_[i] < 1) h *= gains_[i] + (1 - gains_[i]) * (1.0 - filters_[i].Response(u1, u2));
    h *= std::pow(10.0, -overallPosition_ / 20.0);
    const double db = 20 * std::log10(std::abs(h));
    // The plot spans ±(15 + |overall|) dB. With overall 0, a response of 0 dB lands at 0.5 and
    // +7.5 dB at 0.75; a response of zero gives minus infinity and is clamped to 0.
    const double hi = std::abs(overallPosition_) + 15;
    const double lo = -hi;
    return float(std::clamp((db - lo) / (hi - lo), 0.0, 1.0));
}

namespace {

using TBands = std::array<TEqualizerBand, TEqualizerSettings::kBands>;
using TBandGains = std::array<float, TEqualizerSettings::kBands>;

// The six bands' centres and bandwidths with their linear gains.
TEffectOperation EqualizeOperation(const TBands& bands, const TBandGains& gains, float overallGain) {
    return [bands, gains, overallGain](TSample& t, TProgressToken& p) {
        int32_t centres[TEqualizerSettings::kBands];
        float bandwidths[TEqualizerSettings::kBands];
        for (int k = 0; k < TEqualizerSettings::kBands; ++k) {
            centres[k] = bands[k].centre;
            bandwidths[k] = bands[k].bandwidth;
        }
        return Equalize(t, centres, bandwidths, gains.data(), TEqualizerSettings::kBands, overallGain, p);
    };
}

constexpr TEffectOption kEqualizerOptions[] = {
    FileOption("file", "FILE.EQ", "the equalizer file with the six bands"),
    Optional(NumberOption("overall-db", "D", -kUnbounded, kUnbounded, "the overall gain in dB"), 0),
};

}  // namespace

constinit const TEffectDescriptor kEqualizerEffect = {
    .name = "eq",
    .options = kEqualizerOptions,
    .undoName = "Equalize",
    .command = TCommand::Equalizer,
    .dialogTemplate = "EQUALIZERDIALOG",
    .fromOptions = [](const TEffectValues& v, TSample& take, TPreparedEffect& out, std::string&) {
        const std::string file = v.Text("file");
        if (!InputFileExists(take.Services(), file)) return false;
        const TBands bands = ReadEqualizerFile(file);
        TBandGains gains;
        for (int k = 0; k < TEqualizerSettings::kBands; ++k) gains[k] = float(PositionGain(bands[k].position));
        return Ready(out, EqualizeOperation(bands, gains, float(std::pow(10.0, v.Number("overall-db") / 20))));
    },
    .fromSettings = [](const TEffectParameters& p, TSample&, TPreparedEffect& out) {
        return Ready(out, EqualizeOperation(p.equalizer.bands, p.equalizerGains, p.equalizer.overallGain));
    },
};
