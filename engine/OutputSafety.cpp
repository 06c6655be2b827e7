#include "engine/OutputSafety.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "engine/JobCommands.h"
#include "engine/JobFolder.h"

namespace vuvide {
namespace fs = std::filesystem;
namespace {

// The path with every symbolic link resolved as far as the path exists, and "." and
// ".." removed: two names of one place give one text.
fs::path Canonical(const std::string& path) {
  std::error_code error;
  fs::path result = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) result = fs::absolute(path, error).lexically_normal();
  return result;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat first {};
  struct stat second {};
  const bool firstExists = ::stat(a.c_str(), &first) == 0;
  const bool secondExists = ::stat(b.c_str(), &second) == 0;
  if (firstExists && secondExists)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (firstExists != secondExists) return false;
  return Canonical(a) == Canonical(b);
}

bool InJobFolder(const std::string& path, const std::string& tempFolder) {
  if (path.empty() || tempFolder.empty()) return false;
  const fs::path temp = Canonical(tempFolder);
  fs::path folder = Canonical(path).parent_path();
  for (; folder.has_relative_path(); folder = folder.parent_path())
    if (folder.parent_path() == temp && IsJobsFolderName(folder.filename().string())) return true;
  return false;
}

std::string OutputProblem(const std::vector<std::string>& inputs, const std::string& output,
                          const std::string& tempFolder) {
  for (const std::string& input : inputs)
    if (SameFile(input, output))
      return "The output file \"" + output + "\" is the same file as the input \"" + input +
             "\". The joining would destroy it. Please specify another output file.";
  if (InJobFolder(output, tempFolder))
    return "The output file \"" + output +
           "\" lies in a folder of intermediate files, which is removed when its job ends. "
           "Please specify another output file.";
  return {};
}

std::string FreeRenamedOutput(const std::string& output, const std::string& outputExtension) {
  for (int index = 1;; ++index) {
    const std::string candidate = RenamedOutput(output, outputExtension, index);
    struct stat entry {};
    // lstat: a dangling link is a name taken as much as a file is. A name that cannot
    // even be looked at (too long, say) is taken as free: the encoder then tells why it
    // cannot write it.
    if (::lstat(candidate.c_str(), &entry) != 0) return candidate;
  }
}

}  // namespace vuvide
