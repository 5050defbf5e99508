// Colours as a colour-blind player sees them (the full-severity simulations
// of protanopia, deuteranopia and tritanopia by Machado, Oliveira and
// Fernandes, applied in linear RGB) and how far apart two colours look
// (CIEDE2000 in CIELAB under D65).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vortaki::testing {

using Matrix = std::array<std::array<double, 3>, 3>;
// One kind of colour blindness as a matrix on linear light: row i gives output channel i from the
// red, green and blue inputs. Within rounding the rows below add up to 1, as in 0.152286 +
// 1.052583 - 0.204868, so greys come through as they were.
struct Vision {
  const char* name;
  Matrix m;
};
inline constexpr std::array<Vision, 3> kColourBlindness = {{
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
}};

struct Lab {
  double l, a, b;
};

// Undoes the sRGB curve for a channel in 0..1. The matrices act on light, not on stored values, so
// this has to come first; dark values up to 0.04045 lie on the straight part of the curve.
inline double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// An XRGB8888 pixel as the vision sees it, in CIELAB.
inline Lab Seen(std::uint32_t xrgb, const Matrix& m) {
  const std::array<double, 3> in = {Linear(((xrgb >> 16) & 0xFF) / 255.0), Linear(((xrgb >> 8) & 0xFF) / 255.0),
                                    Linear((xrgb & 0xFF) / 255.0)};
  std::array<double, 3> rgb{};
  // Some terms are negative or above 1, so a saturated colour can leave the range: pure green
  // through the protanopia matrix gives 1.052583 in the first channel and is held at 1.
  for (int i = 0; i < 3; ++i) rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
  const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
  const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
  const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  // Dividing by the sums of the matrix rows above puts white at l = 100 with a and b at 0; y needs
  // no division, as its row already adds up to 1.
  const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

inline double DeltaE2000(const Lab& p, const Lab& q) {
  constexpr double kPi = 3.14159265358979323846;
  auto rad = [](double d) { return d * kPi / 180; };
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cMean = (c1 + c2) / 2;
  const double g = 0.5 * (1 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + std::pow(25.0, 7))));
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
  auto hue = [&](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = std::atan2(b, a) * 180 / kPi;
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  double dh = 0;
  if (c1p * c2p != 0) {
    // The short way round the hue circle: from 350 to 10 degrees the raw difference is -340, which
    // becomes 20.
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dL = q.l - p.l, dC = c2p - c1p, dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
  const double lMean = (p.l + q.l) / 2, cpMean = (c1p + c2p) / 2;
  double hMean = h1 + h2;
  if (c1p * c2p != 0) {
    // The mean must lie on the short arc too: 350 and 10 add up to 360 and give 0, not 180. If one
    // colour is neutral its hue is 0, and the plain sum is already the other's hue.
    if (std::fabs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
    else hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(rad(hMean - 30)) + 0.24 * std::cos(rad(2 * hMean)) +
                   0.32 * std::cos(rad(3 * hMean + 6)) - 0.20 * std::cos(rad(4 * hMean - 63));
  const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
  const double rc = 2 * std::sqrt(std::pow(cpMean, 7) / (std::pow(cpMean, 7) + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
  const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
  const double rt = -std::sin(rad(2 * dTheta)) * rc;
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

}  // namespace vortaki::testing
