#pragma once
#include <cmath>

// A single-precision complex value: 8 bytes, re before im, so arrays of it
// are interleaved float pairs. Products and sums are rounded to float
// per component, which the transforms depend on for their exact results.
struct TComplex {
    float re = 0.0f;
    float im = 0.0f;

    TComplex() = default;
    TComplex(float realPart, float imaginaryPart) : re(realPart), im(imaginaryPart) {}

    TComplex& operator+=(const TComplex& b) {
        re += b.re;
        im += b.im;
        return *this;
    }
    TComplex operator*=(float x) {
        re *= x;
        im *= x;
        return *this;
    }
    void Conjugate() { im = -im; }
};
static_assert(sizeof(TComplex) == 8, "TComplex must be two packed floats");

inline TComplex operator*(const TComplex& a, const TComplex& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + b.re * a.im};
}
inline TComplex operator*(float x, const TComplex& z) { return {x * z.re, x * z.im}; }
inline TComplex operator-(const TComplex& a, const TComplex& b) { return {a.re - b.re, a.im - b.im}; }
inline TComplex operator+(float x, const TComplex& z) { return {z.re + x, z.im}; }
inline TComplex operator/(const TComplex& z, float x) { return {z.re / x, z.im / x}; }
inline TComplex operator+(const TComplex& a, const TComplex& b) { return {a.re + b.re, a.im + b.im}; }

// e^re · (cos im, sin im).
inline TComplex Exp(const TComplex& z) {
    const double scale = std::exp(double(z.re));
    return {float(scale * std::cos(double(z.im))), float(scale * std::sin(double(z.im)))};
}
// The magnitude in double precision, free of overflow in the squares.
inline double Abs(const TComplex& z) { return std::hypot(double(z.re), double(z.im)); }
inline TComplex Conj(const TComplex& z) { return {z.re, -z.im}; }
