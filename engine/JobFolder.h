#pragma once
// A job's own folder of intermediates. Job folders live in a folder of the program's own
// inside the temp folder ("vuvide-jobs", or "vuvide-jobs-<uid>" where another user has
// that name), so that they never sit beside a user's files: the temp folder is only the
// user's choice of disk. Each job folder is "job-" and six random characters, holds a
// marker file naming the user who made it, and is locked while its job lives.
//
// A folder nobody holds any more was left by a job that never ended (a crash, a kill, a
// power cut) and goes when the next job starts, but only when everything about it says the
// program made it: it belongs to this user, holds the marker, and holds nothing but the
// marker and intermediates of the names a job gives them. Anything else stays.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace vuvide {

inline constexpr std::string_view kJobsFolderName = "vuvide-jobs";
inline constexpr std::string_view kJobFolderPrefix = "job-";
inline constexpr std::size_t kJobFolderRandomLength = 6;
inline constexpr std::string_view kJobMarkerName = ".vuvide-job";

// True for a name that JobFolder::Make gives its folders.
bool IsJobFolderName(std::string_view name);
// True for a name of the folder that holds the job folders.
bool IsJobsFolderName(std::string_view name);
// True for a file a job may leave in its folder: "<row>.avi", or the encoder's partial
// name for one (core/PartialOutput.h).
bool IsIntermediateName(std::string_view name);

// The folder of job folders inside tempFolder (ending in the separator), made (mode 0700)
// when missing; ends in the separator. Empty, with the reason in problem, when it cannot
// be had.
std::string JobsFolder(const std::string& tempFolder, std::string& problem);

// Removes the abandoned job folders in jobsFolder whose owner is `owner`; see above.
void RemoveAbandonedJobFolders(const std::string& jobsFolder, uid_t owner);

class JobFolder {
 public:
  JobFolder() = default;
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;
  ~JobFolder() { Remove(); }

  // Removes the folders that earlier jobs left behind, then makes this job's folder in
  // tempFolder's folder of job folders, marks it and locks it. False, with the reason in
  // problem, when the temp folder is full or cannot be written.
  bool Make(const std::string& tempFolder, std::string& problem);
  // Removes the folder's intermediates and marker and then the folder, and lets go of
  // it; anything else in it stays. Nothing when there is none.
  void Remove();
  // The folder, ending in the separator; empty when there is none.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int lock_ = -1;
};

}  // namespace vuvide
