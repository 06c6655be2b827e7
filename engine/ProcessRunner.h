#pragma once
// The real encoder run: the process of EncoderProcess, watched by the event loop. The
// pipe's read end wakes the loop when output arrives, the process descriptor when the
// process has ended; nothing polls. The process is reaped before finished() is sent, so
// no run leaves a zombie behind.
#include <memory>

#include "engine/EncoderProcess.h"
#include "engine/EncoderRunner.h"

class QSocketNotifier;
class QTimer;

namespace vuvide {

class ProcessRunner final : public EncoderRunner {
  Q_OBJECT
 public:
  explicit ProcessRunner(QObject* parent = nullptr);
  ~ProcessRunner() override;

  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             std::string& error) override;
  void Terminate() override;

 private:
  void ReadOnce();
  void ProcessEnded();
  void Finish();
  void StopWatching();

  EncoderProcess process_;
  std::unique_ptr<QSocketNotifier> outputNotifier_;
  std::unique_ptr<QSocketNotifier> exitNotifier_;
  // Only where the system has no process descriptor: looks for the exit now and then.
  std::unique_ptr<QTimer> exitPoll_;
  bool running_ = false;
  bool outputEnded_ = false;
};

}  // namespace vuvide
