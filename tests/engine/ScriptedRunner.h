#pragma once
// An in-process stand-in for the encoder run, for tests of the job without a process
// and without a window: each Start() takes the next script, and the run plays it out
// through the event loop, one step per turn, as a real run's reads arrive.
//
// Its file is written as the encoder program writes its outputs: under the partial name
// while it works, given the output's name only when the run ends well, removed when it
// fails; a killed run leaves the partial file behind. A script may instead write straight
// to the output's name, as an encoder without that care would.
#include <sys/wait.h>
#include <QTimer>
#include <csignal>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/PartialOutput.h"
#include "engine/EncoderRunner.h"

namespace vuvide::test {

struct RunScript {
  bool cannotStart = false;  // Start() fails with startError
  std::string startError = "No such file or directory";
  std::vector<std::string> chunks;  // what the run writes, one read each
  std::size_t outputBytes = 0;      // bytes written to the file after "-o" (0: none)
  bool writesInPlace = false;       // straight to the output's name, from the first byte
  bool hang = false;                // waits until killed
  int exitCode = 0;
  int signal = 0;  // ends by this signal instead of an exit
};

class ScriptedRunner final : public EncoderRunner {
 public:
  std::deque<RunScript> scripts;  // the runs to come; an empty queue finishes at once
  std::vector<std::vector<std::string>> arguments;  // every started run's arguments
  int terminations = 0;                             // Terminate() calls that found a run going
  std::function<void()> whenHanging;                // called when a run starts to hang
  std::function<void()> whenEnded;  // called when a run has ended, before the job hears of it
  // Called when a run that ends well is about to give its file the output's name.
  std::function<void(const std::string& output)> beforeNaming;

  bool Start(const std::string&, const std::vector<std::string>& args,
             std::string& error) override {
    script_ = RunScript{};
    if (!scripts.empty()) {
      script_ = scripts.front();
      scripts.pop_front();
    }
    if (script_.cannotStart) {
      error = script_.startError;
      return false;
    }
    arguments.push_back(args);
    output_.clear();
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "-o") output_ = args[i + 1];
    running_ = true;
    step_ = 0;
    Next();
    return true;
  }

  void Terminate() override {
    if (!running_) return;
    ++terminations;
    End(SIGKILL);
  }

 private:
  void Next() {
    QTimer::singleShot(0, this, [this] {
      if (!running_) return;
      if (step_ < script_.chunks.size()) {
        emit output(QByteArray::fromStdString(script_.chunks[step_++]));
        Next();
        return;
      }
      if (script_.outputBytes > 0 && !output_.empty()) {
        std::ofstream(WritingName(), std::ios::binary) << std::string(script_.outputBytes, 'v');
        script_.outputBytes = 0;
      }
      if (script_.hang) {  // until Terminate()
        if (whenHanging) whenHanging();
        return;
      }
      End(script_.signal ? script_.signal : script_.exitCode << 8);
    });
  }

  std::string WritingName() const {
    return script_.writesInPlace ? output_ : encoder::PartialOutputPath(output_);
  }

  void End(int waitStatus) {
    running_ = false;
    if (!script_.writesInPlace && !output_.empty() && std::filesystem::exists(WritingName())) {
      // As the encoder program does: never in place of another file; a taken name keeps
      // the finished file aside and says where.
      if (waitStatus == 0 && beforeNaming) beforeNaming(output_);
      if (waitStatus == 0 && encoder::RenameNoReplace(WritingName(), output_) != 0) {
        const std::string kept = WritingName() + "-kept.done";
        std::filesystem::rename(WritingName(), kept);
        emit output(
            QByteArray::fromStdString("\n" + encoder::KeptOutputReason(output_, kept) + "\n"));
        waitStatus = encoder::kExitNameTaken << 8;
      } else if (!WIFSIGNALED(waitStatus) && waitStatus != 0)
        std::filesystem::remove(WritingName());
    }
    if (whenEnded) whenEnded();
    QTimer::singleShot(0, this, [this, waitStatus] { emit finished(waitStatus); });
  }

  RunScript script_;
  std::string output_;
  bool running_ = false;
  std::size_t step_ = 0;
};

}  // namespace vuvide::test
