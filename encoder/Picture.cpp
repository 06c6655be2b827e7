#include "encoder/Picture.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

namespace vuvide::encoder {
namespace {

int Even(double value) {
  return std::max(2, 2 * static_cast<int>(std::lround(value / 2)));
}

std::string RatioText(const Ratio& ratio) {
  return std::to_string(ratio.num) + "/" + std::to_string(ratio.den);
}

double ValueOr1(const Ratio& ratio) {
  return ratio.num > 0 && ratio.den > 0 ? ratio.value() : 1.0;
}

}  // namespace

Ratio ShownAspect(const PictureSource& source) {
  const bool known = source.pixelAspect.num > 0 && source.pixelAspect.den > 0;
  Ratio shown{source.width * (known ? source.pixelAspect.num : 1),
              source.height * (known ? source.pixelAspect.den : 1)};
  if (source.quarterTurn) std::swap(shown.num, shown.den);
  return shown;
}

Placement FitPicture(const PictureSource& source, const PictureTarget& target) {
  const double sourceShape = ShownAspect(source).value();
  const double targetShape = target.width * ValueOr1(target.pixelAspect) / target.height;

  Placement place{target.width, target.height, 0, 0};
  if (sourceShape > targetShape)
    place.height = std::min(target.height, Even(target.height * targetShape / sourceShape));
  else
    place.width = std::min(target.width, Even(target.width * sourceShape / targetShape));
  if (target.width - place.width < target.width / 100.0) place.width = target.width;
  if (target.height - place.height < target.height / 100.0) place.height = target.height;
  place.x = (target.width - place.width) / 2 / 2 * 2;
  place.y = (target.height - place.height) / 2 / 2 * 2;
  return place;
}

std::string PictureFilters(const PictureSource& source, const PictureTarget& target) {
  std::string chain;
  auto add = [&chain](const std::string& filter) {
    if (filter.empty()) return;
    if (!chain.empty()) chain += ",";
    chain += filter;
  };
  if (source.deinterlace != Deinterlace::None)
    add(std::string("bwdif=mode=send_frame:parity=auto:deint=") +
        (source.deinterlace == Deinterlace::AllFrames ? "all" : "interlaced"));
  // The rate first: pictures that are dropped are never scaled.
  add("fps=fps=" + RatioText(target.frameRate));

  const Placement place = FitPicture(source, target);
  const int scaledWidth = source.quarterTurn ? place.height : place.width;
  const int scaledHeight = source.quarterTurn ? place.width : place.height;
  std::string scale = "scale=w=" + std::to_string(scaledWidth) +
                      ":h=" + std::to_string(scaledHeight) + ":flags=bicubic";
  if (source.yuv) scale += std::string(":in_range=") + (source.fullRange ? "pc" : "tv");
  add(scale + ":out_range=tv");
  add("format=pix_fmts=yuv420p");
  // Turning a scaled picture moves fewer pixels than turning the source.
  add(source.orientation);
  if (place.width != target.width || place.height != target.height)
    add("pad=w=" + std::to_string(target.width) + ":h=" + std::to_string(target.height) +
        ":x=" + std::to_string(place.x) + ":y=" + std::to_string(place.y) + ":color=black");
  add("setsar=sar=" + RatioText(target.pixelAspect));
  return chain;
}

std::string OrientationFilters(const int32_t* matrix, bool& quarterTurn) {
  quarterTurn = false;
  if (!matrix) return {};
  double theta = -std::round(av_display_rotation_get(matrix));
  theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
  if (std::fabs(theta - 90) < 1.0) {
    quarterTurn = true;
    return matrix[3] > 0 ? "transpose=cclock_flip" : "transpose=clock";
  }
  if (std::fabs(theta - 270) < 1.0) {
    quarterTurn = true;
    return matrix[3] < 0 ? "transpose=clock_flip" : "transpose=cclock";
  }
  if (std::fabs(theta - 180) < 1.0) {
    std::string flips;
    if (matrix[0] < 0) flips = "hflip";
    if (matrix[4] < 0) flips += flips.empty() ? "vflip" : ",vflip";
    return flips;
  }
  if (std::fabs(theta) < 1.0 && matrix[4] < 0) return "vflip";
  return {};
}

}  // namespace vuvide::encoder
