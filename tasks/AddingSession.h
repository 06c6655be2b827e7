#pragma once
// One adding operation on the task list: files from the input file dialog, a folder, a
// drop or the command line. Each file is asked about when it is listed already, probed,
// and made a row; a file that cannot be added is kept with its reason and told with the
// others in one message at the operation's end. An operation that starts while another
// runs (a drop between two files of a folder) joins it.
//
// The session needs no window: what it asks and tells goes through its hooks, which the
// main window gives message boxes and tests give scripted answers.
#include <functional>
#include <string>
#include <vector>

#include "tasks/SkippedFiles.h"

namespace vuvide {

class TaskModel;

// The answers to "Already Listed". The "to all" answers hold for every further file of
// the same operation.
enum class DuplicateAnswer { Yes, No, YesToAll, NoToAll };

inline constexpr const char* kDuplicateCaption = "Already Listed";
inline constexpr const char* kDuplicateText =
    "This file has been added to the Task List already. Are you sure to add it again?";

struct AddingHooks {
  // Before each file the operation takes up, added or not.
  std::function<void()> beforeFile;
  // Whether the file at path, listed already, goes in again. offerAll: the operation
  // brings more files that are listed already, so the "to all" answers are offered.
  std::function<DuplicateAnswer(const std::string& path, bool offerAll)> askDuplicate;
  // Just before a file is probed (the window keeps the file's stamp of that moment).
  std::function<void(const std::string& path)> beforeProbe;
  // Between two files of a folder: lets the window answer; false ends the operation.
  std::function<bool()> keepGoing;
  // Runs the operation's body: the window shows a failure it does not handle in the
  // error box and goes on to tell the skipped files. None: the body runs as it is.
  std::function<void(const std::function<void()>&)> guard;
  // Tells the files the operation could not add, once at its end; never called empty.
  std::function<void(const std::vector<SkippedFile>&)> tellSkipped;
};

class AddingSession {
 public:
  AddingSession(TaskModel& tasks, AddingHooks hooks);

  // Each of these is one operation (or joins the one that runs).
  // Files in the given order.
  void AddFiles(const std::vector<std::string>& paths);
  // The files the input file dialog returned, in the order DialogAddOrder gives.
  void AddDialogFiles(const std::vector<std::string>& paths);
  // The supported files lying directly in folder.
  void AddFolder(const std::string& folder);
  // Dropped names and command-line entries: folders, and files with a supported
  // extension; what is neither is passed by.
  void AddNames(const std::vector<std::string>& names);

  bool Running() const { return depth_ > 0; }

 private:
  void Run(const std::function<void()>& body);
  // Counts the files of a batch that are listed already, for the "to all" offer.
  void ExpectDuplicates(const std::vector<std::string>& paths);
  void AddOne(const std::string& path);
  void AddFolderFiles(const std::string& folder);
  // False when the file is listed already and must not go in again.
  bool AcceptDuplicate(const std::string& path);

  TaskModel& tasks_;
  AddingHooks hooks_;
  int depth_ = 0;
  std::vector<SkippedFile> skipped_;
  // Files of this operation still to come that are listed already.
  int duplicatesAhead_ = 0;
  // A "to all" answer given in this operation, if any.
  bool allAnswered_ = false;
  bool allAnswer_ = false;
};

}  // namespace vuvide
