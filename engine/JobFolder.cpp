#include "engine/JobFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/PathRoutines.h"

namespace vuvide {
namespace fs = std::filesystem;
namespace {

// Below this much free space a temp folder counts as full.
constexpr unsigned long long kMinimumFreeBytes = 1ull << 20;
// A folder younger than this may belong to a job that has made it and not yet locked it.
constexpr auto kStaleAge = std::chrono::minutes(1);

int OpenFolder(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// True when neither the folder nor a file in it has changed for a while (a file being
// written changes its own time, not the folder's).
bool Untouched(const fs::path& folder) {
  const auto recent = fs::file_time_type::clock::now() - kStaleAge;
  std::error_code error;
  if (fs::last_write_time(folder, error) > recent || error) return false;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code unknown;
    if (it->last_write_time(unknown) > recent || unknown) return false;
  }
  return !error;
}

// A job folder of an earlier job that is gone: no job holds its lock, and nothing in it
// has changed for a while.
bool Abandoned(const fs::directory_entry& entry) {
  std::error_code error;
  if (!IsJobFolderName(entry.path().filename().string()) || entry.is_symlink(error) ||
      !entry.is_directory(error) || !Untouched(entry.path()))
    return false;
  const int folder = OpenFolder(entry.path().string());
  if (folder < 0) return false;
  const bool unheld = ::flock(folder, LOCK_EX | LOCK_NB) == 0;
  ::close(folder);
  return unheld;
}

void RemoveAbandonedFolders(const std::string& tempFolder) {
  std::error_code error;
  for (fs::directory_iterator it(tempFolder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;  // what cannot be removed stays for another time
    if (Abandoned(*it)) fs::remove_all(it->path(), ignored);
  }
}

}  // namespace

bool IsJobFolderName(std::string_view name) {
  return name.size() == kJobFolderPrefix.size() + kJobFolderRandomLength &&
         name.substr(0, kJobFolderPrefix.size()) == kJobFolderPrefix;
}

bool JobFolder::Make(const std::string& tempFolder, std::string& problem) {
  Remove();
  problem.clear();
  RemoveAbandonedFolders(tempFolder);
  struct statvfs space {};
  if (statvfs(tempFolder.c_str(), &space) == 0) {
    const auto free = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
    if (free < kMinimumFreeBytes) {
      problem = "The temp folder " + tempFolder + " is full (" + std::to_string(free / 1024) +
                " KiB free). Please make room there or choose another temp folder in the "
                "Settings.";
      return false;
    }
  }
  std::string pattern =
      tempFolder + std::string(kJobFolderPrefix) + std::string(kJobFolderRandomLength, 'X');
  if (!mkdtemp(pattern.data())) {
    problem = "The temp folder " + tempFolder + " cannot be written: " + std::strerror(errno) +
              ". Please choose another temp folder in the Settings.";
    return false;
  }
  // Held until the folder goes; the encoder does not inherit it (close-on-exec).
  lock_ = OpenFolder(pattern);
  if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
  path_ = pattern + kPathSeparator;
  return true;
}

void JobFolder::Remove() {
  if (!path_.empty()) {
    std::error_code ignored;  // a folder that is gone already is what was wanted
    fs::remove_all(path_, ignored);
    path_.clear();
  }
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

}  // namespace vuvide
