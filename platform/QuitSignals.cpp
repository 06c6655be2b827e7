/*
 * Routes the quit signals into the Qt event loop through a pipe held in file-scope state, which is
 * why only one QuitSignals may exist at a time. The constructor makes the pipe and its notifier,
 * then installs the handler for each signal not already ignored and remembers what it replaced.
 * The destructor restores those handlers before it closes the pipe.
 */
#include "platform/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace vuvide {
namespace {

constexpr std::array<int, 3> kQuitSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe from the handler to the event loop, and the handling found before ours.
int pipeRead = -1;
int pipeWrite = -1;
std::array<struct sigaction, kQuitSignals.size()> earlier{};
std::array<bool, kQuitSignals.size()> caught{};

// Only async-signal-safe calls: write() into a pipe that never blocks.
extern "C" void OnQuitSignal(int signal) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(pipeWrite, &byte, 1);
  errno = savedErrno;
}

// With SA_SIGINFO the handler lives in sa_sigaction, so it never counts as ignored.
bool Ignored(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  if (pipeRead >= 0) throw std::logic_error("the quit signals are watched already");
  int ends[2];
  // The pipe is nonblocking, so the handler never waits on a full pipe and ReadPipe's loop stops
  // once the pipe is drained.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("no pipe for the quit signals");
  pipeRead = ends[0];
  pipeWrite = ends[1];
  notifier_ = new QSocketNotifier(pipeRead, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadPipe(); });

  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  // The mask holds off the other quit signals while the handler runs.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kQuitSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
    ::sigaction(kQuitSignals[i], nullptr, &earlier[i]);
    caught[i] = !Ignored(earlier[i]);
    if (caught[i]) ::sigaction(kQuitSignals[i], &action, nullptr);
  }
}

QuitSignals::~QuitSignals() {
  // Handlers go back before the pipe closes, so no signal writes into a closed descriptor.
  for (std::size_t i = 0; i < kQuitSignals.size(); ++i)
    if (caught[i]) ::sigaction(kQuitSignals[i], &earlier[i], nullptr);
  delete notifier_;
  ::close(pipeRead);
  ::close(pipeWrite);
  // Resetting lets a later QuitSignals be made.
  pipeRead = pipeWrite = -1;
}

void QuitSignals::ReadPipe() {
  unsigned char byte = 0;
  // Several signals may wait in the pipe, and each one emits received in arrival order.
  while (::read(pipeRead, &byte, 1) == 1) {
    received_ = byte;
    emit received(received_);
  }
}

void EndBySignal(int signal) {
  if (signal == 0) return;
  // Default handling comes back first, so the raise ends the process instead of writing to the
  // pipe.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace vuvide
