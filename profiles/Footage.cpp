/*
 * Reduces probed pictures to the few numbers that the output options use: the first input's size
 * and rate, and the largest picture.
 */
#include "profiles/Footage.h"

#include "tasks/MediaProbe.h"

namespace vuvide {

Footage FootageOf(const std::vector<ShownPicture>& pictures) {
  Footage footage;
  if (pictures.empty()) return footage;
  footage.firstWidth = pictures.front().width;
  footage.firstHeight = pictures.front().height;
  footage.firstRate = pictures.front().frameRate;
  long long most = 0;
  for (const ShownPicture& picture : pictures) {
    const long long pixels = static_cast<long long>(picture.width) * picture.height;
    // The strict comparison keeps the first of equal sizes. Because most starts at 0, a picture
    // with no pixels is never taken, and with none at all the largest size stays 0 by 0.
    if (pixels > most) {
      most = pixels;
      footage.largestWidth = picture.width;
      footage.largestHeight = picture.height;
    }
  }
  return footage;
}

Footage ProbeFootage(const std::vector<std::string>& inputs) {
  std::vector<ShownPicture> pictures;
  pictures.reserve(inputs.size());
  for (const std::string& input : inputs) pictures.push_back(ProbeShownPicture(input));
  return FootageOf(pictures);
}

}  // namespace vuvide
