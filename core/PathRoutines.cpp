/*
 * Text-only path helpers split a path at its last separator or last dot, and the folder helpers
 * use std::filesystem's error-code overloads, so a missing or unreadable path shows up in the
 * return value instead of being thrown. ListFilesWithExtension matches names through
 * ExtractFileExt and LowerAscii and sorts them with LessIgnoringCase. ForceDirectories judges
 * success by checking again with DirectoryExists.
 */
#include "core/PathRoutines.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vuvide {
namespace fs = std::filesystem;

std::string AddTrailingBackslash(const std::string& path) {
  // For example, "a" gives "a/" and "a/" stays "a/".
  if (path.empty() || path.back() == kPathSeparator) return path;
  return path + kPathSeparator;
}

std::string NameWithoutExtension(const std::string& name) {
  // The last dot counts, so "a.b.mp4" gives "a.b"; ".hidden" gives "" because its dot is at
  // position 0.
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const std::string la = LowerAscii(a), lb = LowerAscii(b);
  // "README" and "Readme" lower-case alike, so the exact bytes decide, and 'E' < 'e' puts "README"
  // first.
  return la != lb ? la < lb : a < b;
}

std::vector<std::string> ListFilesWithExtension(const std::string& folder,
                                                const std::string& extension) {
  std::vector<std::string> names;
  const std::string wanted = LowerAscii(extension);
  std::error_code error;
  // An empty folder lists the current directory. If the iterator cannot open the folder, error is
  // set and the loop below never runs.
  fs::directory_iterator it(folder.empty() ? "." : folder, error);
  // An error while advancing ends the loop, and the names found so far are still sorted and
  // returned.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code typeError;
    // typeError is ignored: an entry whose type cannot be read counts as not a regular file and is
    // skipped.
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    // ExtractFileExt keeps the dot, so "clip.AVI" matches an extension of ".avi" but not "avi".
    if (LowerAscii(ExtractFileExt(name)) == wanted) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

std::string ExtractFileName(const std::string& path) {
  const auto slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFilePath(const std::string& path) {
  const auto slash = path.rfind(kPathSeparator);
  // The separator is kept: "a/b.txt" gives "a/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileExt(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const auto dot = name.rfind('.');
  // Only the name part is searched, so "v1.0/readme" gives "".
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

bool DirectoryExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

bool ForceDirectories(const std::string& folder) {
  std::error_code error;
  // The creation error is ignored. A folder that already existed gives true, and a path naming a
  // file gives false.
  fs::create_directories(folder, error);
  return DirectoryExists(folder);
}

}  // namespace vuvide
