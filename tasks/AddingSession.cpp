#include "tasks/AddingSession.h"

#include <system_error>
#include <utility>

#include "core/Extensions.h"
#include "core/Failure.h"
#include "core/PathRoutines.h"
#include "tasks/MediaProbe.h"
#include "tasks/TaskList.h"
#include "tasks/TaskModel.h"
#include "tasks/TimeText.h"

namespace vuvide {

AddingSession::AddingSession(TaskModel& tasks, AddingHooks hooks)
    : tasks_(tasks), hooks_(std::move(hooks)) {}

void AddingSession::Run(const std::function<void()>& body) {
  if (depth_ > 0) {
    body();
    return;
  }
  skipped_.clear();
  duplicatesAhead_ = 0;
  allAnswered_ = false;
  ++depth_;
  // The depth goes back even when the guard lets a failure through.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  if (hooks_.guard)
    hooks_.guard(body);
  else
    body();
  if (skipped_.empty()) return;
  const std::vector<SkippedFile> skipped = std::exchange(skipped_, {});
  if (hooks_.tellSkipped) hooks_.tellSkipped(skipped);
}

void AddingSession::ExpectDuplicates(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (tasks_.Find(path) >= 0) ++duplicatesAhead_;
}

void AddingSession::AddFiles(const std::vector<std::string>& paths) {
  Run([&] {
    ExpectDuplicates(paths);
    for (const std::string& path : paths) AddOne(path);
  });
}

void AddingSession::AddDialogFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> ordered;
  for (std::size_t i : DialogAddOrder(paths.size())) ordered.push_back(paths[i]);
  AddFiles(ordered);
}

void AddingSession::AddFolder(const std::string& folder) {
  Run([&] { AddFolderFiles(folder); });
}

void AddingSession::AddNames(const std::vector<std::string>& names) {
  Run([&] {
    std::vector<std::string> files;
    for (const std::string& name : names)
      if (FileExists(name) && IsSupportedInput(name, InputExtensions())) files.push_back(name);
    ExpectDuplicates(files);
    for (const std::string& name : names) {
      if (DirectoryExists(name))
        AddFolderFiles(name);
      else if (FileExists(name) && IsSupportedInput(name, InputExtensions()))
        AddOne(name);
    }
  });
}

void AddingSession::AddFolderFiles(const std::string& folder) {
  std::error_code error;
  const std::vector<std::string> names = ListSupportedFiles(folder, InputExtensions(), &error);
  // A folder that is gone adds nothing, as a file that is gone does; one that cannot be
  // read is told with the files.
  if (error && error != std::errc::no_such_file_or_directory)
    skipped_.push_back({folder, CannotReadReason(error)});
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(AddTrailingBackslash(folder) + name);
  ExpectDuplicates(paths);
  for (const std::string& path : paths) {
    // The window answers between two files; what it does runs to its end before the
    // next file, and the operation ends when it says so (the window was closed).
    if (hooks_.keepGoing && !hooks_.keepGoing()) return;
    AddOne(path);
  }
}

bool AddingSession::AcceptDuplicate(const std::string& path) {
  const bool offerAll = duplicatesAhead_ > 1;
  if (duplicatesAhead_ > 0) --duplicatesAhead_;
  if (allAnswered_) return allAnswer_;
  if (!hooks_.askDuplicate) return true;
  switch (hooks_.askDuplicate(path, offerAll)) {
    case DuplicateAnswer::Yes:
      return true;
    case DuplicateAnswer::No:
      return false;
    case DuplicateAnswer::YesToAll:
      allAnswered_ = true;
      allAnswer_ = true;
      return true;
    case DuplicateAnswer::NoToAll:
      allAnswered_ = true;
      allAnswer_ = false;
      return false;
  }
  return false;
}

void AddingSession::AddOne(const std::string& path) {
  if (hooks_.beforeFile) hooks_.beforeFile();
  // A file that cannot be read, or whose name the window cannot hold, is not asked
  // about: it is told at the end of the operation.
  if (std::string reason = CannotAddReason(path); !reason.empty()) {
    skipped_.push_back({path, std::move(reason)});
    return;
  }
  if (tasks_.Find(path) >= 0 && !AcceptDuplicate(path)) return;

  // Probed before the row is made: a file whose probe fails leaves no half-made row,
  // and the operation goes on with the next file.
  MediaProbeResult probe;
  try {
    if (hooks_.beforeProbe) hooks_.beforeProbe(path);
    probe = ProbeMediaFile(path);
  } catch (const Failure& failure) {
    skipped_.push_back({path, NotAVideoReason(failure.what())});
    return;
  }
  ltvItemData record;
  record.Path = path;
  record.LengthText() = probe.LengthText;
  record.LengthSeconds() = ParseTimeText(probe.LengthText);
  record.SizeText() = probe.SizeText;
  record.StatusText() = "OK";
  record.BaseName() = NameWithoutExtension(ExtractFileName(path));
  tasks_.Append(record);
}

}  // namespace vuvide
