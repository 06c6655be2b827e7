#pragma once
// A job's own folder of intermediates inside the temp folder: "vuvide-" and six random
// characters, so that two jobs, or two copies of the program, never share a file. The
// job holds a lock on it while it lives; a folder nobody holds any more was left by a job
// that never ended (a crash, a kill, a power cut) and goes when the next job starts.
#include <string>
#include <string_view>

namespace vuvide {

inline constexpr std::string_view kJobFolderPrefix = "vuvide-";
inline constexpr std::size_t kJobFolderRandomLength = 6;

// True for a name that JobFolder::Make gives its folders.
bool IsJobFolderName(std::string_view name);

class JobFolder {
 public:
  JobFolder() = default;
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;
  ~JobFolder() { Remove(); }

  // Removes the folders that earlier jobs left behind in tempFolder (ending in the
  // separator), then makes this job's folder and locks it. False, with the reason in
  // problem, when the temp folder is full or cannot be written.
  bool Make(const std::string& tempFolder, std::string& problem);
  // Removes the folder with whatever is in it and lets go of it; nothing when none.
  void Remove();
  // The folder, ending in the separator; empty when there is none.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int lock_ = -1;
};

}  // namespace vuvide
