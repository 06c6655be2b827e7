#include "tests/support/ClipCache.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/Clips.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

fs::path CacheRoot() {
  const char* dir = std::getenv("VUVIDE_CLIP_CACHE");
  return dir && *dir ? fs::path(dir) : fs::temp_directory_path() / "vuvide-clip-cache";
}

// A newer ffmpeg may make different files from the same commands.
const std::string& FfmpegVersion() {
  static const std::string version = [] {
    std::string text;
    RunCommandStatus("ffmpeg -version 2>&1 | head -n 1", &text);
    return text;
  }();
  return version;
}

// FNV-1a: stable across runs and builds, unlike std::hash.
std::string Key(const std::vector<std::string>& recipe) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](const std::string& text) {
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ '\n') * 1099511628211ull;
  };
  add(FfmpegVersion());
  for (const auto& command : recipe) add(command);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Makes the recipe's files in a folder of this process, then puts that folder in place
// in one rename: a test running beside this one never sees half a clip.
void Make(const std::vector<std::string>& recipe, const fs::path& done) {
  const fs::path work =
      done.parent_path() / (done.filename().string() + ".part-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string dir = work.string() + "/";
  if (dir.find('\'') != std::string::npos)
    throw std::runtime_error("the clip cache's path must not hold a quote: " + dir);
  try {
    for (const auto& command : recipe) RunCommand(ReplaceAll(command, kRecipeDir, dir));
  } catch (...) {
    fs::remove_all(work);
    throw;
  }
  std::error_code error;
  fs::rename(work, done, error);
  if (error) fs::remove_all(work);  // another test made the same clip first
}

}  // namespace

std::string CachedClip(const std::vector<std::string>& recipe, const std::string& name,
                       const std::string& target) {
  const fs::path done = CacheRoot() / Key(recipe);
  if (!fs::exists(done / name)) {
    fs::create_directories(done.parent_path());
    Make(recipe, done);
  }
  fs::copy_file(done / name, target, fs::copy_options::overwrite_existing);
  return target;
}

}  // namespace vuvide::test
