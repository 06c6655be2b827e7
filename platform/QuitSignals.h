#pragma once
// The signals that ask a program to end (SIGTERM at logout or from kill, SIGINT from
// Ctrl+C in a terminal, SIGHUP when the terminal goes) reach the program as an event of
// its event loop: the handler only writes the signal's number into a pipe, and a socket
// notifier turns it into received(). A signal the program was started with ignored
// (nohup, a background job) stays ignored. One object at a time; its destruction puts
// the earlier handling back.
#include <QObject>

class QSocketNotifier;

namespace vuvide {

class QuitSignals final : public QObject {
  Q_OBJECT
 public:
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

  // The last signal received; 0 while none came.
  int Received() const { return received_; }

 signals:
  void received(int signal);

 private:
  void ReadPipe();

  QSocketNotifier* notifier_ = nullptr;
  int received_ = 0;
};

// Ends the process by signal, as a program that did not catch it would end, so that
// whoever sent it sees it did its work; nothing when signal is 0.
void EndBySignal(int signal);

}  // namespace vuvide
