#include "terminal/theme/style/color.h"

#include <array>
#include <cstdlib>
#include <limits>

namespace zorv::theme::style {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// xterm's default values of the 16 basic colours.
constexpr std::array<Color, 16> kBasic = {{{0, 0, 0},
                                           {205, 0, 0},
                                           {0, 205, 0},
                                           {205, 205, 0},
                                           {0, 0, 238},
                                           {205, 0, 205},
                                           {0, 205, 205},
                                           {229, 229, 229},
                                           {127, 127, 127},
                                           {255, 0, 0},
                                           {0, 255, 0},
                                           {255, 255, 0},
                                           {92, 92, 255},
                                           {255, 0, 255},
                                           {0, 255, 255},
                                           {255, 255, 255}}};

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int distance(Color a, Color b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  // Weighted by how strongly the eye perceives each channel.
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

int nearestCubeLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view hex) {
  if (hex.size() != 7 || hex[0] != '#') return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hexDigit(hex[i + 1]);
    if (v[i] < 0) return std::nullopt;
  }
  return Color{static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]),
               static_cast<uint8_t>(v[4] * 16 + v[5])};
}

Color PaletteColor(int index) {
  if (index < 0) index = 0;
  if (index > 255) index = 255;
  if (index < 16) return kBasic[index];
  if (index < 232) {
    const int i = index - 16;
    return Color{static_cast<uint8_t>(kCubeLevels[i / 36]),
                 static_cast<uint8_t>(kCubeLevels[(i / 6) % 6]),
                 static_cast<uint8_t>(kCubeLevels[i % 6])};
  }
  const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
  return Color{grey, grey, grey};
}

int NearestANSI256(Color c) {
  const int cr = nearestCubeLevel(c.r);
  const int cg = nearestCubeLevel(c.g);
  const int cb = nearestCubeLevel(c.b);
  const int cube = 16 + 36 * cr + 6 * cg + cb;
  const int average = (c.r + c.g + c.b) / 3;
  int greyIndex = average > 238 ? 23 : (average < 8 ? 0 : (average - 8 + 5) / 10);
  if (greyIndex > 23) greyIndex = 23;
  const int grey = 232 + greyIndex;
  return distance(c, PaletteColor(grey)) < distance(c, PaletteColor(cube)) ? grey : cube;
}

int NearestANSI16(Color c) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const int d = distance(c, kBasic[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

std::string ForegroundParams(Color c) {
  return "38;2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
}

std::string BackgroundParams(Color c) {
  return "48;2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
}

}  // namespace zorv::theme::style
