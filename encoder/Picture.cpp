#include "encoder/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace vuvide::encoder {
namespace {

// HDR is tone-mapped in linear light where 1.0 is HDR's reference white (BT.2408: 203
// cd/m2, 75 % of an HLG signal, 58 % of a PQ one), which an SDR rendering shows as its
// white. Below 95 % of that, light stays as it was: black, mid-grey and skin tones land
// where an SDR master puts them; the highlights above, up to the format's peak, are
// rolled off into the last few steps below white instead of being clipped flat.
constexpr int kReferenceWhite = 203;
constexpr const char* kRollOffFrom = "0.95";
constexpr double kPeakPq = 10000.0 / kReferenceWhite;
constexpr double kPeakHlg = 1000.0 / kReferenceWhite;

// swscale's name for a YUV matrix.
const char* ScaleMatrix(AVColorSpace matrix) {
  switch (matrix) {
    case AVCOL_SPC_BT709:
      return "bt709";
    case AVCOL_SPC_FCC:
      return "fcc";
    case AVCOL_SPC_SMPTE240M:
      return "smpte240m";
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return "bt2020";
    default:
      return "bt601";
  }
}

std::string Tags(const PictureColour& colour) {
  return std::string("color_primaries=") + av_color_primaries_name(colour.primaries) +
         ":color_trc=" + av_color_transfer_name(colour.transfer) +
         ":colorspace=" + av_color_space_name(colour.matrix);
}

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

PictureColour ColourForSize(int width, int height) {
  if (width > 1024 || height > 576) return {AVCOL_SPC_BT709, AVCOL_PRI_BT709, AVCOL_TRC_BT709};
  if (height == 576 || height == 288)
    return {AVCOL_SPC_BT470BG, AVCOL_PRI_BT470BG, AVCOL_TRC_SMPTE170M};
  return {AVCOL_SPC_SMPTE170M, AVCOL_PRI_SMPTE170M, AVCOL_TRC_SMPTE170M};
}

PictureColour SourceColour(const PictureColour& tagged, int width, int height) {
  const PictureColour bySize = ColourForSize(width, height);
  PictureColour colour = tagged;
  if (colour.matrix == AVCOL_SPC_UNSPECIFIED || colour.matrix == AVCOL_SPC_RESERVED)
    colour.matrix = bySize.matrix;
  if (colour.primaries == AVCOL_PRI_UNSPECIFIED || colour.primaries == AVCOL_PRI_RESERVED) {
    switch (colour.matrix) {
      case AVCOL_SPC_BT709:
        colour.primaries = AVCOL_PRI_BT709;
        break;
      case AVCOL_SPC_BT2020_NCL:
      case AVCOL_SPC_BT2020_CL:
        colour.primaries = AVCOL_PRI_BT2020;
        break;
      default:
        colour.primaries =
            bySize.matrix == AVCOL_SPC_BT709 ? AVCOL_PRI_SMPTE170M : bySize.primaries;
    }
  }
  // SDR: BT.709's and BT.601's transfers are one curve under two names.
  if (colour.transfer == AVCOL_TRC_UNSPECIFIED || colour.transfer == AVCOL_TRC_RESERVED)
    colour.transfer =
        colour.primaries == AVCOL_PRI_SMPTE170M || colour.primaries == AVCOL_PRI_BT470BG
            ? AVCOL_TRC_SMPTE170M
            : AVCOL_TRC_BT709;
  return colour;
}

bool IsHighDynamicRange(AVColorTransferCharacteristic transfer) {
  return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
}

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
  const std::string size =
      "w=" + std::to_string(scaledWidth) + ":h=" + std::to_string(scaledHeight);
  const PictureColour& from = source.colour;
  const PictureColour& to = target.colour;
  if (IsHighDynamicRange(from.transfer)) {
    // Into linear light (scaled there too, which suits light best), tone-mapped, and
    // out in the target's space.
    char peak[32];
    std::snprintf(peak, sizeof peak, "%.2f",
                  from.transfer == AVCOL_TRC_SMPTE2084 ? kPeakPq : kPeakHlg);
    add("zscale=" + size + ":filter=bicubic" +
        ":primariesin=" + av_color_primaries_name(from.primaries) + ":transferin=" +
        av_color_transfer_name(from.transfer) + ":matrixin=" + av_color_space_name(from.matrix) +
        ":rangein=" + (source.fullRange ? "pc" : "tv") +
        ":transfer=linear:npl=" + std::to_string(kReferenceWhite));
    add("format=pix_fmts=gbrpf32le");
    add(std::string("zscale=primaries=") + av_color_primaries_name(to.primaries));
    add(std::string("tonemap=tonemap=mobius:param=") + kRollOffFrom + ":peak=" + peak);
    add(std::string("zscale=transfer=") + av_color_transfer_name(to.transfer) +
        ":matrix=" + av_color_space_name(to.matrix) + ":range=tv");
  } else {
    std::string scale = "scale=" + size + ":flags=bicubic";
    if (source.yuv) scale += std::string(":in_range=") + (source.fullRange ? "pc" : "tv");
    scale += ":out_range=tv";
    // YUV in another matrix is converted; RGB is always told the matrix it goes into.
    if (!source.yuv || std::strcmp(ScaleMatrix(from.matrix), ScaleMatrix(to.matrix)) != 0) {
      if (source.yuv) scale += std::string(":in_color_matrix=") + ScaleMatrix(from.matrix);
      scale += std::string(":out_color_matrix=") + ScaleMatrix(to.matrix);
    }
    add(scale);
  }
  add("format=pix_fmts=yuv420p");
  // Turning a scaled picture moves fewer pixels than turning the source.
  add(source.orientation);
  if (place.width != target.width || place.height != target.height)
    add("pad=w=" + std::to_string(target.width) + ":h=" + std::to_string(target.height) +
        ":x=" + std::to_string(place.x) + ":y=" + std::to_string(place.y) + ":color=black");
  add("setsar=sar=" + RatioText(target.pixelAspect));
  // BT.601 and BT.709 primaries differ too little to be worth converting; the matrix is
  // what shifts colours. The pictures say which space they are in.
  add("setparams=range=tv:" + Tags(to));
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
