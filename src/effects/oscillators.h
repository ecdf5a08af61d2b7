#pragma once
#include <cstdint>

#include "core/program_random.h"

// A rotating integer phasor (flanger): each call turns it by 2π × f ÷ fs and
// returns amplitude × sine (or cosine) ÷ 32767. Integer rounding makes its
// radius drift (outward for some frequencies, inward for others), so it is
// scaled back to 32767 whenever the radius is more than about 1 % off.
class TSineOscillator {
public:
    TSineOscillator(float frequency, int32_t rate, int16_t amplitude, bool cosineOutput);

    int32_t Next() {
        const int32_t s = C_ * s_ / 32767 + S_ * c_ / 32767;
        const int32_t c = C_ * c_ / 32767 - S_ * s_ / 32767;
        s_ = s;
        c_ = c;
        const int64_t r2 = int64_t(s) * s + int64_t(c) * c;
        if (r2 < kLowRadius2 || r2 > kHighRadius2) Renormalise();
        return amplitude_ * (cosine_ ? c_ : s_) / 32767;
    }

private:
    // 32767² ± 2 %: the radius within about ±1 % of 32767.
    static constexpr int64_t kLowRadius2 = int64_t(32767) * 32767 * 98 / 100;
    static constexpr int64_t kHighRadius2 = int64_t(32767) * 32767 * 102 / 100;
    void Renormalise();

    int32_t s_ = 0;
    int32_t c_ = 32767;
    int32_t S_;  // ceil(sin(2π f ÷ fs) × 32767)
    int32_t C_;  // ceil(cos(2π f ÷ fs) × 32767)
    int32_t amplitude_;
    bool cosine_;
};

// A random walk of straight segments (chorus): each segment runs from the
// current value to a new random target (0 … 32766) in h + 1 calls, h = fs ÷ 2f.
class TRandomLfo {
public:
    // The targets are drawn from random, which outlives the oscillator; two
    // oscillators may share it.
    TRandomLfo(TProgramRandom& random, float frequency, int32_t rate);

    // value + delta × n ÷ h, truncated toward zero, kept up step by step
    // without a division.
    int16_t Next() {
        if (++n_ > half_) {
            n_ = 0;
            value_ = int16_t(value_ + delta_);
            StartSegment(int16_t(random_->Next() - value_));
        } else {
            // Without a branch: the carry follows no pattern a predictor learns.
            rest_ += stepRest_;
            const int32_t carry = int32_t(rest_ >= half_);
            rest_ -= half_ & -carry;
            quotient_ += step_ + carry;
        }
        return int16_t(value_ + (delta_ < 0 ? -quotient_ : quotient_));
    }

    // Whether the next count calls stay in the current segment (and so draw
    // no random value).
    bool WithinSegment(uint32_t count) const { return int64_t(n_) + count <= half_; }
    // The values of the next count calls of two oscillators where both stay
    // in their segments, side by side in locals that a loop keeps in registers.
    static void NextWithinSegments(TRandomLfo& a, int16_t* outA, TRandomLfo& b, int16_t* outB, uint32_t count) {
        TStep sa = a.Step(), sb = b.Step();
        for (uint32_t i = 0; i < count; ++i) {
            outA[i] = sa.Next();
            outB[i] = sb.Next();
        }
        a.Settle(sa, count);
        b.Settle(sb, count);
    }

private:
    // Within a segment: the quotient and the remainder stepped with one
    // carry, the sign of remainder + step remainder − h.
    struct TStep {
        int32_t quotient, rest, step, restStep, half, value, sign;
        int16_t Next() {
            const int32_t t = rest + restStep;
            const int32_t carry = int32_t(t >= 0);
            rest = t >= 0 ? t : t + half;
            quotient += step + carry;
            return int16_t(value + sign * quotient);
        }
    };
    TStep Step() const { return {quotient_, rest_, step_, stepRest_ - half_, half_, value_, delta_ < 0 ? -1 : 1}; }
    void Settle(const TStep& s, uint32_t count) {
        n_ += int32_t(count);
        quotient_ = s.quotient;
        rest_ = s.rest;
    }

    void StartSegment(int16_t delta) {
        delta_ = delta;
        const int32_t size = delta < 0 ? -int32_t(delta) : delta;
        step_ = size / half_;
        stepRest_ = size % half_;
        quotient_ = rest_ = 0;
    }

    TProgramRandom* random_;
    int32_t n_ = 0;
    int32_t half_;  // at least 1
    int16_t delta_ = 0;
    int16_t value_;
    // |delta| × n ÷ h as quotient and remainder, and what one step adds.
    int32_t quotient_ = 0, rest_ = 0, step_ = 0, stepRest_ = 0;
};
