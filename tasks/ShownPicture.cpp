#include "tasks/ShownPicture.h"

#include <charconv>
#include <cmath>
#include <numeric>

namespace vuvide {
namespace {

// A plain decimal number, or NaN.
double Number(const std::string& text) {
  double value = NAN;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end ? value : NAN;
}

int EvenAtLeastTwo(double value) {
  return std::max(2, static_cast<int>(std::lround(value / 2)) * 2);
}

struct Fraction {
  long long num;
  long long den;
};

// Cameras' and broadcast rates, kept exactly.
constexpr Fraction kCommonRates[] = {{24000, 1001}, {24, 1},        {25, 1}, {30000, 1001},
                                     {30, 1},       {48, 1},        {50, 1}, {60000, 1001},
                                     {60, 1},       {120000, 1001}, {120, 1}};

std::string FractionText(long long num, long long den) {
  const long long common = std::gcd(num, den);
  num /= common;
  den /= common;
  return den == 1 ? std::to_string(num) : std::to_string(num) + "/" + std::to_string(den);
}

}  // namespace

std::string FrameRateText(double rate) {
  if (!(rate > 0) || !std::isfinite(rate)) return {};
  // The closest common rate within 1 %: a phone's variable rate averages a little off it.
  const Fraction* closest = nullptr;
  double nearest = 0.01;
  for (const Fraction& common : kCommonRates) {
    const double value = static_cast<double>(common.num) / static_cast<double>(common.den);
    const double off = std::abs(rate - value) / value;
    if (off <= nearest) {
      nearest = off;
      closest = &common;
    }
  }
  if (closest) return FractionText(closest->num, closest->den);
  const long long thousandths = std::llround(rate * 1000);
  return thousandths > 0 ? FractionText(thousandths, 1000) : std::string();
}

ShownPicture ShownPictureOf(const PictureTexts& texts) {
  ShownPicture shown;
  const double width = Number(texts.width);
  const double height = Number(texts.height);
  if (!(width > 0) || !(height > 0)) return shown;
  double pixel = Number(texts.pixelAspectRatio);
  if (!(pixel > 0.1 && pixel < 10)) pixel = 1;
  // A quarter turn (90 or 270 degrees, either sign) shows the frame on its side.
  const double rotation = Number(texts.rotation);
  const bool quarterTurn = std::isfinite(rotation) && std::lround(std::abs(rotation)) % 180 == 90;
  const double shownWidth = width * pixel;
  shown.width = EvenAtLeastTwo(quarterTurn ? height : shownWidth);
  shown.height = EvenAtLeastTwo(quarterTurn ? shownWidth : height);

  const double num = Number(texts.frameRateNum);
  const double den = Number(texts.frameRateDen);
  shown.frameRate =
      num > 0 && den > 0 ? FrameRateText(num / den) : FrameRateText(Number(texts.frameRate));
  return shown;
}

}  // namespace vuvide
