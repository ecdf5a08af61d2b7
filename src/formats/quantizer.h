#pragma once
#include <cstdint>

// Turns sample values finer than a take holds into its 16 or 8 bits: with
// triangular (TPDF) dither spanning ±1 step when asked (not on a value
// that is a whole step already), rounded to the nearest step and clamped. The dither's random sequence starts from the same
// seed in every quantizer, so a file opens to the same samples every time.
class TQuantizer {
public:
    explicit TQuantizer(bool dither) : dither_(dither) {}

    // value in 16-bit units (full scale −32768 … 32767); NaN gives 0.
    int16_t To16(double value) { return int16_t(Step(value, -32768.0, 32767.0)); }
    // The 8-bit take byte (unsigned, 128 silence) of a value in 16-bit units.
    uint8_t To8(double value) { return uint8_t(int32_t(Step(value / 256.0, -128.0, 127.0)) + 128); }

private:
    // value rounded to a whole step of the output, within low … high.
    double Step(double value, double low, double high);
    // Uniform in [0, 1), from a 64-bit xorshift generator.
    double Uniform();

    bool dither_;
    uint64_t state_ = 0x9E3779B97F4A7C15ull;
};
