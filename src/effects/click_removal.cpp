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

// Finds and repairs the clicks of one channel's buffers, keeping its
// scratch arrays from one buffer to the next.
class TClickRepair {
public:
    TClickRepair(const TClickRemoval& s, uint32_t rate)
        : threshold_(s.threshold), stretch_(std::max<size_t>(64, size_t(kLevelMs / 1000 * rate))),
          width_(std::max<size_t>(1, size_t(s.widthMs / 1000 * rate))), join_(std::max<size_t>(2, width_ / 4)),
          context_(Context(s, rate)) {}

    // The frames a buffer needs on each side of the frames whose clicks it repairs.
    static size_t Margin(const TClickRemoval& s, uint32_t rate) {
        const size_t width = std::max<size_t>(1, size_t(s.widthMs / 1000 * rate));
        return Context(s, rate) + 2 * width + 8;
    }

    // The clicks of x whose first sample lies in [begin, end) and whose
    // last lies before limit, repaired in place; the index past the last
    // sample repaired (begin when none), and the count added to repaired.
    // valid: the part of x that holds the take's samples (the rest is 0).
    size_t Repair(std::vector<float>& x, size_t begin, size_t end, size_t limit, std::pair<size_t, size_t> valid,
                  uint32_t& repaired) {
        const size_t n = x.size();
        d_.assign(n, 0.0f);
        for (size_t i = 1; i + 1 < n; ++i) d_[i] = std::abs(x[i + 1] - 2 * x[i] + x[i - 1]);
        // Each stretch's threshold from the median of every second magnitude
        // of the take's own samples in it (a click's few samples do not move
        // it); a stretch that holds too few of them takes its neighbour's.
        limits_.assign((n + stretch_ - 1) / stretch_, 0.0f);
        for (size_t b = 0; b < limits_.size(); ++b) {
            scratch_.clear();
            for (size_t i = std::max(b * stretch_, valid.first) + 1; i + 1 < std::min((b + 1) * stretch_, valid.second);
                 i += 2)
                scratch_.push_back(d_[i]);
            if (scratch_.size() < stretch_ / 8) continue;
            std::nth_element(scratch_.begin(), scratch_.begin() + scratch_.size() / 2, scratch_.end());
            limits_[b] = float(threshold_ * std::max(scratch_[scratch_.size() / 2], 1.0f));
        }
        for (size_t b = 1; b < limits_.size(); ++b)
            if (limits_[b] == 0) limits_[b] = limits_[b - 1];
        for (size_t b = limits_.size() - 1; b-- > 0;)
            if (limits_[b] == 0) limits_[b] = limits_[b + 1];
        for (float& l : limits_)
            if (l == 0) l = float(threshold_);
        const auto isClick = [&](size_t i) { return d_[i] > limits_[i / stretch_]; };
        // Second differences that reach past the take's samples tell nothing.
        const size_t stop = std::min(end, valid.second - 1);
        size_t done = begin, next = std::max(begin, valid.first + 1);  // next: the first sample not yet looked at
        for (size_t b = next / stretch_ * stretch_; b < stop; b += stretch_) {
            const size_t first = std::max(b, next), last = std::min(stop, b + stretch_);
            const float limit0 = limits_[b / stretch_];
            for (size_t i = first; i < last; ++i) {
                if (d_[i] <= limit0) continue;
                size_t tail = i;
                for (size_t j = i + 1; j + 1 < valid.second && j <= tail + join_; ++j)
                    if (isClick(j)) tail = j;
                // A second difference at i involves samples i − 1 … i + 1.
                const size_t from = i - 1, to = tail + 2;
                i = tail;
                next = tail + 1;
                if (to - from > width_ + 3 || to > limit || from < context_ || to + context_ > n) continue;
                const std::vector<double> a = FitModel({{&x[from - context_], context_}, {&x[to], context_}}, kOrder);
                Interpolate(x.data(), from, to - from, context_, a);
                ++repaired;
                done = std::max(done, to);
            }
        }
        return done;
    }

private:
    static size_t Context(const TClickRemoval& s, uint32_t rate) {
        return std::max<size_t>(4 * kOrder, 3 * std::max<size_t>(1, size_t(s.widthMs / 1000 * rate)));
    }

    double threshold_;
    size_t stretch_, width_, join_, context_;
    std::vector<float> d_, limits_, scratch_;
};

}  // namespace

bool RemoveClicks(TSample& take, const TClickRemoval& settings, TProgressToken& progress, uint32_t& repaired) {
    TEffectFrame frame(take, progress, "Removing clicks");
    if (!frame.Begin()) return false;
    TChannelBlocks blocks(take);
    const uint32_t rate = take.Format().samplesPerSec;
    const uint64_t from = take.Mark().From(), to = take.Mark().To();
    const size_t margin = TClickRepair::Margin(settings, rate);
    std::vector<TClickRepair> repairs(size_t(blocks.Count()), TClickRepair(settings, rate));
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
        const size_t limit = std::min<size_t>(size_t(int64_t(to) - first), n);
        const std::pair<size_t, size_t> valid{size_t(std::max<int64_t>(0, -first)),
                                              size_t(std::min<int64_t>(n, int64_t(take.Length()) - first))};
        size_t written = begin;
        for (int k = 0; k < blocks.Count(); ++k)
            written = std::max(written, repairs[k].Repair(x[k], begin, end, limit, valid, repaired));
        // Only what changed is written; a click that begins in this block and
        // ends past it is written whole, and the next block reads it repaired.
        if (written > begin) blocks.Write(uint32_t(p), uint32_t(written - begin), x, uint32_t(begin), clipped);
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
        return Ready(out, [settings, report = out.report](TSample& take, TProgressToken& progress) {
            uint32_t repaired = 0;
            const bool done = RemoveClicks(take, settings, progress, repaired);
            *report = "Click Removal: " + std::to_string(repaired) + (repaired == 1 ? " click" : " clicks") +
                      " repaired";
            return done;
        });
    },
};
