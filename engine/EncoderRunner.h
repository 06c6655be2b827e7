#pragma once
// One encoder run at a time, reported through signals: what the encoder writes, read by
// read, and its end with the exit status. The job drives the real process
// (ProcessRunner); tests drive a scripted double in its place.
#include <QByteArray>
#include <QObject>
#include <string>
#include <vector>

namespace vuvide {

class EncoderRunner : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~EncoderRunner() override = default;

  // Starts program with these arguments. False, with the system's reason in error, when
  // it cannot be started; nothing runs then and no signal follows.
  virtual bool Start(const std::string& program, const std::vector<std::string>& arguments,
                     std::string& error) = 0;
  // Kills the process of the running run; a run that has ended, or none, is left alone.
  virtual void Terminate() = 0;

 signals:
  // One read of the run's standard output and standard error, at most 4095 bytes.
  void output(const QByteArray& chunk);
  // The run has ended: its output is read to the end and the process has been reaped.
  // waitStatus is what waitpid gave for it.
  void finished(int waitStatus);
};

}  // namespace vuvide
