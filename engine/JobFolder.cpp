#include "engine/JobFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/PartialOutput.h"
#include "core/PathRoutines.h"

namespace vuvide {
namespace {

// Below this much free space a temp folder counts as full.
constexpr unsigned long long kMinimumFreeBytes = 1ull << 20;
// A folder younger than this may belong to a job that has made it and not yet locked it.
constexpr time_t kStaleSeconds = 60;
// The marker's first line; the second names the user who made the folder.
constexpr std::string_view kMarkerHeading = "vuvide job folder\n";

int OpenFolderAt(int parent, const char* name) {
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string MarkerText(uid_t user) {
  std::string text(kMarkerHeading);
  text += "user " + std::to_string(user);
  if (const passwd* entry = ::getpwuid(user)) text += std::string(" ") + entry->pw_name;
  return text + "\n";
}

// The marker in the folder: a plain file of the owner's, naming the owner.
bool HoldsMarker(int folder, uid_t owner) {
  const int fd = ::openat(folder, std::string(kJobMarkerName).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  char text[256] = {};
  const bool plain = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                     status.st_uid == owner && status.st_size < static_cast<off_t>(sizeof text);
  const ssize_t count = plain ? ::read(fd, text, sizeof text - 1) : -1;
  ::close(fd);
  const std::string expected = "user " + std::to_string(owner);
  const std::string_view read(text, count > 0 ? static_cast<std::size_t>(count) : 0);
  return read.substr(0, kMarkerHeading.size()) == kMarkerHeading &&
         read.substr(kMarkerHeading.size(), expected.size()) == expected;
}

// The names in the folder, when every one is the marker or a plain intermediate file that
// has not changed for a while; nothing (and false) otherwise.
bool OnlyStaleJobFiles(int folder, std::vector<std::string>& names) {
  const int copy = ::dup(folder);
  if (copy < 0) return false;
  DIR* listing = ::fdopendir(copy);
  if (!listing) {
    ::close(copy);
    return false;
  }
  const time_t recent = std::time(nullptr) - kStaleSeconds;
  bool clean = true;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    if ((name != kJobMarkerName && !IsIntermediateName(name)) ||
        ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_mtime > recent) {
      clean = false;
      break;
    }
    names.emplace_back(name);
  }
  ::closedir(listing);
  if (!clean) names.clear();
  return clean;
}

// A job folder of an earlier job of owner's that is gone: see the header.
void RemoveIfAbandoned(int jobs, const char* name, uid_t owner) {
  const int folder = OpenFolderAt(jobs, name);
  if (folder < 0) return;
  struct stat status {};
  std::vector<std::string> names;
  const bool ours = ::fstat(folder, &status) == 0 && status.st_uid == owner &&
                    status.st_mtime <= std::time(nullptr) - kStaleSeconds &&
                    HoldsMarker(folder, owner) && OnlyStaleJobFiles(folder, names) &&
                    ::flock(folder, LOCK_EX | LOCK_NB) == 0;
  if (ours) {
    // Name by name, the marker last: a file that came in meanwhile keeps the folder.
    for (const std::string& file : names)
      if (file != kJobMarkerName) ::unlinkat(folder, file.c_str(), 0);
    ::unlinkat(folder, std::string(kJobMarkerName).c_str(), 0);
    if (::unlinkat(jobs, name, AT_REMOVEDIR) != 0) {
      // Something else is in it now: the marker goes back, so that it is known as ours.
      const std::string text = MarkerText(owner);
      const int marker = ::openat(folder, std::string(kJobMarkerName).c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (marker >= 0) {
        (void)!::write(marker, text.data(), text.size());
        ::close(marker);
      }
    }
  }
  ::close(folder);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The folder is a real folder (no link) of this user's.
bool OwnFolder(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::geteuid();
}

}  // namespace

bool IsJobFolderName(std::string_view name) {
  return name.size() == kJobFolderPrefix.size() + kJobFolderRandomLength &&
         name.substr(0, kJobFolderPrefix.size()) == kJobFolderPrefix;
}

bool IsJobsFolderName(std::string_view name) {
  if (name == kJobsFolderName) return true;
  return name.size() > kJobsFolderName.size() + 1 &&
         name.substr(0, kJobsFolderName.size() + 1) == std::string(kJobsFolderName) + "-" &&
         AllDigits(name.substr(kJobsFolderName.size() + 1));
}

bool IsIntermediateName(std::string_view name) {
  constexpr std::string_view kExtension = ".avi";
  if (encoder::IsPartialOutputName(name)) return true;
  return name.size() > kExtension.size() &&
         name.substr(name.size() - kExtension.size()) == kExtension &&
         AllDigits(name.substr(0, name.size() - kExtension.size()));
}

std::string JobsFolder(const std::string& tempFolder, std::string& problem) {
  // Where another user has the shared name, this user's own name beside it.
  for (const std::string& name : {std::string(kJobsFolderName), std::string(kJobsFolderName) + "-" +
                                                                    std::to_string(::geteuid())}) {
    const std::string path = tempFolder + name;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      problem = "The temp folder " + tempFolder + " cannot be written: " + std::strerror(errno) +
                ". Please choose another temp folder in the Settings.";
      return {};
    }
    if (OwnFolder(path)) return path + kPathSeparator;
  }
  problem = "The temp folder " + tempFolder +
            " holds folders of the program's own name that belong to someone else. Please "
            "choose another temp folder in the Settings.";
  return {};
}

void RemoveAbandonedJobFolders(const std::string& jobsFolder, uid_t owner) {
  const int jobs = ::open(jobsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (jobs < 0) return;
  std::vector<std::string> candidates;
  if (DIR* listing = ::fdopendir(::dup(jobs))) {
    while (const dirent* entry = ::readdir(listing))
      if (IsJobFolderName(entry->d_name)) candidates.emplace_back(entry->d_name);
    ::closedir(listing);
  }
  for (const std::string& name : candidates) RemoveIfAbandoned(jobs, name.c_str(), owner);
  ::close(jobs);
}

bool JobFolder::Make(const std::string& tempFolder, std::string& problem) {
  Remove();
  problem.clear();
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
  const std::string jobs = JobsFolder(tempFolder, problem);
  if (jobs.empty()) return false;
  RemoveAbandonedJobFolders(jobs, ::geteuid());
  std::string pattern =
      jobs + std::string(kJobFolderPrefix) + std::string(kJobFolderRandomLength, 'X');
  const std::string unfilled = pattern;
  bool made = mkdtemp(pattern.data()) != nullptr;
  // Another job may have removed the empty folder of job folders just now: made again.
  if (!made && errno == ENOENT && !JobsFolder(tempFolder, problem).empty()) {
    pattern = unfilled;
    made = mkdtemp(pattern.data()) != nullptr;
  }
  if (!made) {
    problem = "The temp folder " + tempFolder + " cannot be written: " + std::strerror(errno) +
              ". Please choose another temp folder in the Settings.";
    return false;
  }
  // Held until the folder goes; the encoder does not inherit it (close-on-exec).
  lock_ = OpenFolderAt(AT_FDCWD, pattern.c_str());
  if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
  path_ = pattern + kPathSeparator;
  const std::string text = MarkerText(::geteuid());
  const int marker = lock_ < 0 ? -1
                               : ::openat(lock_, std::string(kJobMarkerName).c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const bool marked =
      marker >= 0 && ::write(marker, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (marker >= 0) ::close(marker);
  if (!marked) {
    problem = "The temp folder " + tempFolder + " cannot be written: " + std::strerror(errno) +
              ". Please choose another temp folder in the Settings.";
    Remove();
    return false;
  }
  return true;
}

void JobFolder::Remove() {
  if (!path_.empty() && lock_ >= 0) {
    std::vector<std::string> names;
    if (const int copy = ::dup(lock_); copy >= 0) {
      if (DIR* listing = ::fdopendir(copy)) {
        while (const dirent* entry = ::readdir(listing))
          if (IsIntermediateName(entry->d_name)) names.emplace_back(entry->d_name);
        ::closedir(listing);
      } else {
        ::close(copy);
      }
    }
    for (const std::string& name : names) ::unlinkat(lock_, name.c_str(), 0);
    ::unlinkat(lock_, std::string(kJobMarkerName).c_str(), 0);
    // Fails, and leaves the folder, when something else is in it. The folder of job
    // folders goes too once it is empty, so that the temp folder is as it was.
    if (::rmdir(path_.c_str()) == 0)
      ::rmdir(ExtractFilePath(path_.substr(0, path_.size() - 1)).c_str());
  }
  path_.clear();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

}  // namespace vuvide
