#include "engine/ProcessRunner.h"

#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <cstring>

#include "engine/Progress.h"

namespace vuvide {
namespace {

// Without a process descriptor the exit is looked for at this interval once the output
// has ended (a process may close its output and still run a little).
constexpr int kExitPollMs = 20;

}  // namespace

ProcessRunner::ProcessRunner(QObject* parent) : EncoderRunner(parent) {}

ProcessRunner::~ProcessRunner() {
  outputNotifier_.reset();
  exitNotifier_.reset();
  exitPoll_.reset();
  process_.Reap();  // kills a process that still runs and waits for it
}

bool ProcessRunner::Start(const std::string& program, const std::vector<std::string>& arguments,
                          std::string& error) {
  StopWatching();
  int errorNumber = 0;
  if (!process_.Start(program, arguments, &errorNumber)) {
    error = std::strerror(errorNumber);
    return false;
  }
  running_ = true;
  outputEnded_ = false;
  outputNotifier_ = std::make_unique<QSocketNotifier>(process_.OutputFd(), QSocketNotifier::Read);
  connect(outputNotifier_.get(), &QSocketNotifier::activated, this, [this] { ReadOnce(); });
  if (process_.ProcessFd() >= 0) {
    exitNotifier_ = std::make_unique<QSocketNotifier>(process_.ProcessFd(), QSocketNotifier::Read);
    connect(exitNotifier_.get(), &QSocketNotifier::activated, this, [this] { ProcessEnded(); });
  } else {
    exitPoll_ = std::make_unique<QTimer>();
    exitPoll_->setInterval(kExitPollMs);
    connect(exitPoll_.get(), &QTimer::timeout, this, [this] {
      if (process_.TryReap()) ProcessEnded();
    });
    exitPoll_->start();
  }
  return true;
}

void ProcessRunner::Terminate() {
  if (running_) process_.Terminate();
}

void ProcessRunner::ReadOnce() {
  std::array<char, kReadSize> buffer{};
  const size_t count = process_.Read(buffer.data(), buffer.size());
  if (count > 0) {
    emit output(QByteArray(buffer.data(), static_cast<qsizetype>(count)));
    return;
  }
  // The output has ended: every copy of the write end is closed.
  outputEnded_ = true;
  outputNotifier_->setEnabled(false);
  if (process_.TryReap()) Finish();
}

void ProcessRunner::ProcessEnded() {
  if (!running_ || !process_.TryReap()) return;
  if (exitNotifier_) exitNotifier_->setEnabled(false);
  // What the process wrote before it ended is in the pipe: it is read to the end, read by
  // read. A child of the encoder may still hold the pipe open; its later output does not
  // belong to this run.
  while (!outputEnded_ && process_.WaitReadable(0)) {
    std::array<char, kReadSize> buffer{};
    const size_t count = process_.Read(buffer.data(), buffer.size());
    if (count == 0) break;
    emit output(QByteArray(buffer.data(), static_cast<qsizetype>(count)));
  }
  Finish();
}

void ProcessRunner::Finish() {
  if (!running_) return;
  running_ = false;
  StopWatching();
  process_.FinishRun();
  emit finished(process_.WaitStatus());
}

void ProcessRunner::StopWatching() {
  // Called from the watchers' own signals too: they go once control is back in the loop.
  const auto retire = [](auto& watcher) {
    if (!watcher) return;
    watcher->setEnabled(false);
    watcher.release()->deleteLater();
  };
  retire(outputNotifier_);
  retire(exitNotifier_);
  if (exitPoll_) {
    exitPoll_->stop();
    exitPoll_.release()->deleteLater();
  }
}

}  // namespace vuvide
