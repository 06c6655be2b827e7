/*
 * Holds the extension lists as statics built on first call, and joins them into dialog filters.
 * InputMask and FilterEntry build the pieces, and the two filter functions chain them with "|",
 * ending each filter with the all-files entry.
 */
#include "core/Extensions.h"

#include <algorithm>

namespace vuvide {

const std::vector<std::string>& OutputTypeExtensions() {
  static const std::vector<std::string> list{".avi", ".mpg", ".mp4", ".wmv",
                                             ".mov", ".vob", ".asf", ".flv",
                                             ".webm", ".mkv"};
  return list;
}

const std::vector<std::string>& InputExtensions() {
  // The eight of the original list, then what the encoder program reads as well: Matroska
  // and WebM, MPEG transport streams (TV recordings, camcorders), phone and web formats.
  static const std::vector<std::string> list{".avi", ".mpg", ".mpeg", ".mp4",  ".wmv", ".mov",
                                             ".vob", ".asf", ".mkv",  ".webm", ".ts",  ".m2ts",
                                             ".mts", ".m4v", ".3gp",  ".ogv"};
  return list;
}

std::string InputMask(const std::vector<std::string>& extensions) {
  std::string mask;
  for (const auto& ext : extensions) mask += "*" + ext + ";";
  return mask;
}

std::string FilterEntry(const std::string& extension) {
  // Drops the leading dot and upper-cases only ASCII letters, so ".m2ts" gives "M2TS Files
  // (*.m2ts)|*.m2ts"; an empty extension makes substr throw.
  std::string upper = extension.substr(1);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return upper + " Files (*" + extension + ")" + "|" + "*" + extension;
}

std::string OpenDialogFilter() {
  const std::string mask = InputMask();
  // The mask goes in twice, once as the description and once as the pattern, for example "All
  // Support Files(*.avi;*.mpg;…;)|*.avi;*.mpg;…;".
  std::string filter = "All Support Files(" + mask + ")|" + mask;
  for (const auto& ext : InputExtensions()) filter += "|" + FilterEntry(ext);
  return filter + "|" + kAllFilesFilter;
}

std::string SaveDialogFilter() {
  std::string filter;
  // Each entry gets a trailing "|", so appending the all-files entry closes the filter without an
  // extra separator.
  for (const auto& ext : OutputTypeExtensions()) filter += FilterEntry(ext) + "|";
  return filter + kAllFilesFilter;
}

}  // namespace vuvide
