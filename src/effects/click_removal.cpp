#include "click_removal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "channel_blocks.h"

namespace {

constexpr uint32_t kOrder = 32;           // of the autoregressive model
constexpr uint32_t kBlockFrames = 65536;  // repaired between two progress points
constexpr double kLevelMs = 20;           // the stretch whose median level a click is measured against

// x[0 … n) of the symmetric positive definite n × n matrix m (row by row,
// overwritten) solved for the right-hand side b (overwritten): Cholesky.
// False when m is not positive definite.
bool SolveCholesky(std::vector<double>& m, std::vector<double>& b, size_t n) {
    for (size_t j = 0; j < n; ++j) {
        double s = m[j * n + j];
        for (size_t k = 0; k < j; ++k) s -= m[j * n + k] * m[j * n + k];
        if (s <= 0) return false;
        const double l = std::sqrt(s);
        m[j * n + j] = l;
        for (size_t i = j + 1; i < n; ++i) {
            double t = m[i * n + j];
            for (size_t k = 0; k < j; ++k) t -= m[i * n + k] * m[j * n + k];
            m[i * n + j] = t / l;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        double t = b[i];
        for (size_t k = 0; k < i; ++k) t -= m[i * n + k] * b[k];
        b[i] = t / m[i * n + i];
    }
    for (size_t i = n; i-- > 0;) {
        double t = b[i];
        for (size_t k = i + 1; k < n; ++k) t -= m[k * n + i] * b[k];
        b[i] = t / m[i * n + i];
    }
    return true;
}

// The prediction coefficients a[0] = 1, a[1 … p] that predict the samples of
// the given stretches from the p before each, within the stretch, with the
// least squared error (the covariance method: exact on sums of sinusoids,
// which the autocorrelation method smears over short stretches).
std::vector<double> FitModel(const std::vector<std::pair<const float*, size_t>>& stretches, size_t p) {
    std::vector<double> m(p * p, 0.0), r(p, 0.0);
    for (const auto& [x, n] : stretches)
        for (size_t t = p; t < n; ++t)
            for (size_t i = 0; i < p; ++i) {
                const double xi = x[t - 1 - i];
                r[i] -= double(x[t]) * xi;
                for (size_t j = 0; j <= i; ++j) m[i * p + j] += xi * x[t - 1 - j];
            }
    double trace = 0;
    for (size_t i = 0; i < p; ++i) trace += m[i * p + i];
    for (size_t i = 0; i < p; ++i) {
        m[i * p + i] += 1e-9 * trace / double(p) + 1e-9;  // keeps silence and pure tones solvable
        for (size_t j = 0; j < i; ++j) m[j * p + i] = m[i * p + j];
    }
    std::vector<double> a(p + 1, 0.0);
    a[0] = 1;
    if (SolveCholesky(m, r, p)) std::copy(r.begin(), r.end(), a.begin() + 1);
    return a;
}

// Replaces x[at … at + g) by the samples that make the model's prediction
// error over and around them least: (Σ a a) x_gap = −(Σ a a) x_known, the
// matrix of the gap solved by Cholesky.
void Interpolate(float* x, size_t at, size_t g, size_t context, const std::vector<double>& a) {
    const size_t p = a.size() - 1;
    std::vector<double> c(p + 1, 0.0);
    for (size_t m = 0; m <= p; ++m)
        for (size_t l = 0; l + m <= p; ++l) c[m] += a[l] * a[l + m];
    std::vector<double> m(g * g, 0.0), rhs(g, 0.0);
    for (size_t i = 0; i < g; ++i) {
        for (size_t j = 0; j < g; ++j) {
            const size_t d = i > j ? i - j : j - i;
            if (d <= p) m[i * g + j] = c[d];
        }
        for (size_t d = 1; d <= p; ++d) {
            // Known neighbours d frames before and after gap sample i.
            if (i < d && d - i <= context) rhs[i] -= c[d] * x[at + i - d];
            if (i + d >= g && i + d - g < context) rhs[i] -= c[d] * x[at + i + d];
        }
    }
    if (!SolveCholesky(m, rhs, g)) return;  // leaves the samples as they are
    for (size_t i = 0; i < g; ++i) x[at + i] = float(rhs[i]);
}

// The clicks of one channel's buffer x whose first sample lies in [begin,
// end) and whose last lies before limit, repaired in place; the index past
// the last sample repaired (begin when none), and the count added to repaired.
size_t RepairChannel(std::vector<float>& x, size_t begin, size_t end, size_t limit, const TClickRemoval& s,
                     uint32_t rate, uint32_t& repaired) {
    const size_t n = x.size();
    std::vector<float> d(n, 0.0f);
    for (size_t i = 1; i + 1 < n; ++i) d[i] = std::abs(x[i + 1] - 2 * x[i] + x[i - 1]);
    const size_t stretch = std::max<size_t>(64, size_t(kLevelMs / 1000 * rate));
    std::vector<float> level((n + stretch - 1) / stretch), scratch;
    for (size_t b = 0; b < level.size(); ++b) {
        scratch.assign(d.begin() + b * stretch, d.begin() + std::min(n, (b + 1) * stretch));
        std::nth_element(scratch.begin(), scratch.begin() + scratch.size() / 2, scratch.end());
        level[b] = std::max(scratch[scratch.size() / 2], 1.0f);
    }
    const auto isClick = [&](size_t i) { return d[i] > s.threshold * level[i / stretch]; };
    const size_t width = std::max<size_t>(1, size_t(s.widthMs / 1000 * rate));
    // Detections this close together belong to one click.
    const size_t join = std::max<size_t>(2, width / 4);
    const size_t context = std::max<size_t>(4 * kOrder, 3 * width);
    size_t done = begin;
    for (size_t i = std::max<size_t>(begin, 1); i < end; ++i) {
        if (!isClick(i)) continue;
        size_t last = i;
        for (size_t j = i + 1; j < n - 1 && j <= last + join; ++j)
            if (isClick(j)) last = j;
        // A second difference at i involves samples i − 1 … i + 1.
        const size_t from = i - 1, to = last + 2;
        i = last;
        if (to - from > width + 3 || to > limit || from < context || to + context > n) continue;
        const std::vector<double> a = FitModel({{&x[from - context], context}, {&x[to], context}}, kOrder);
        Interpolate(x.data(), from, to - from, context, a);
        ++repaired;
        done = std::max(done, to);
    }
    return done;
}

}  // namespace

bool RemoveClicks(TSample& take, const TClickRemoval& settings, TStatusLine* status, uint32_t& repaired) {
    TEffectFrame frame(take, status, "Removing clicks");
    if (!frame.Begin()) return false;
    TChannelBlocks blocks(take);
    const uint32_t rate = take.Format().samplesPerSec;
    const uint64_t from = take.Mark().From(), to = take.Mark().To();
    const size_t width = std::max<size_t>(1, size_t(settings.widthMs / 1000 * rate));
    const size_t margin = std::max<size_t>(4 * kOrder, 3 * width) + 2 * width + 8;
    std::vector<std::vector<float>> x(size_t(blocks.Count()));
    uint32_t clipped = 0;
    repaired = 0;
    for (uint64_t p = from; p < to;) {
        const uint64_t core = std::min<uint64_t>(to, p + kBlockFrames);
        const int64_t first = int64_t(p) - int64_t(margin);
        const uint32_t n = uint32_t(core - p + 2 * margin);
        blocks.Read(first, n, x);
        // Clicks begin in [p, core) and end inside the range.
        const size_t begin = size_t(int64_t(p) - first), end = size_t(int64_t(core) - first);
        const size_t limit = size_t(int64_t(to) - first);
        size_t written = end;
        for (int k = 0; k < blocks.Count(); ++k)
            written = std::max(written, RepairChannel(x[k], begin, end, std::min<size_t>(limit, n), settings, rate,
                                                      repaired));
        // A click that begins in this block and ends past it is written
        // whole; the next block reads it repaired.
        blocks.Write(uint32_t(p), uint32_t(written - begin), x, uint32_t(begin), clipped);
        p = core;
        if (frame.Halted(uint32_t(p - from), uint32_t(to - from))) return false;
    }
    take.AddClippedSamples(clipped);
    frame.Finish();
    return true;
}

namespace {

constexpr TEffectOption kClickRemovalOptions[] = {
    Optional(NumberOption("threshold", "T", 2, 1000,
                          "how many times the local level a click's second difference reaches (default 10)"),
             10),
    Optional(NumberOption("width-ms", "W", 0.05, 2, "the widest click repaired, ms (default 2)"), 2),
};

}  // namespace

constinit const TEffectDescriptor kClickRemovalEffect = {
    .name = "declick",
    .options = kClickRemovalOptions,
    .undoName = "Click Removal",
    .fromOptions = [](const TEffectValues& v, TSample&, TPreparedEffect& out, std::string&) {
        const TClickRemoval settings{v.Number("threshold"), v.Number("width-ms")};
        out.report = std::make_shared<std::string>();
        return Ready(out, [settings, report = out.report](TSample& take, TStatusLine* status) {
            uint32_t repaired = 0;
            const bool done = RemoveClicks(take, settings, status, repaired);
            *report = "Click Removal: " + std::to_string(repaired) + (repaired == 1 ? " click" : " clicks") +
                      " repaired";
            return done;
        });
    },
};
