#pragma once
// A video's picture as a viewer sees it, from the media probe's texts: the stored frame
// turned upright and stretched to its pixel shape, and its frame rate, with the rates of
// cameras and broadcast (23.976, 29.97, 59.94, ...) kept as their exact fractions.
#include <string>

namespace vuvide {

struct ShownPicture {
  int width = 0;  // even; 0 without a picture
  int height = 0;
  std::string frameRate;  // "30000/1001", "25", "12.5"; empty when unknown
};

// The probe's texts of a video stream, as MediaInfo names them.
struct PictureTexts {
  std::string width;             // "Width"
  std::string height;            // "Height"
  std::string rotation;          // "Rotation", degrees clockwise ("90.000")
  std::string pixelAspectRatio;  // "PixelAspectRatio" ("1.000", "1.333")
  std::string frameRateNum;      // "FrameRate_Num", "FrameRate_Den": the exact rate, if known
  std::string frameRateDen;
  std::string frameRate;  // "FrameRate" ("29.970"): the average rate
};

ShownPicture ShownPictureOf(const PictureTexts& texts);

// The frame rate text the encoder takes after -ofps: a rate within 1 % of a common one
// becomes the closest one's exact fraction (a phone's variable rate averages a little off); any
// other its fraction in lowest terms, to the thousandth. Empty for a rate that is not a positive
// number.
std::string FrameRateText(double framesPerSecond);

}  // namespace vuvide
