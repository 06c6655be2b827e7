#pragma once
// The job's bars and clock: the current file's and the whole job's percentages, and the
// elapsed and remaining time, ticking once a second while the job runs. The remaining
// time is estimated from the total bar.
#include <QObject>
#include <QString>
#include <optional>

class QTimer;

namespace vuvide {

class JobClock final : public QObject {
  Q_OBJECT
 public:
  explicit JobClock(QObject* parent = nullptr);

  // Empty clock texts and empty bars, for a job about to start.
  void Clear();
  // Counts from 0 s, one tick a second.
  void Start();
  void Stop();
  bool Running() const;
  // Sets each bar that has a value (limited to 0..100) and reports both.
  void SetBars(std::optional<int> current, std::optional<int> total);
  // One second more, and the remaining time from the total bar.
  void Tick();
  // The job is done: full bars, the clock stopped, nothing remaining whenever it last
  // ticked.
  void ShowDone();
  int ElapsedSeconds() const { return elapsedSeconds_; }
  int RemainingSeconds() const { return remainingSeconds_; }

 signals:
  void barsChanged(int current, int total);  // 0..100
  void clockChanged(const QString& elapsed, const QString& remaining);

 private:
  void ShowClock();

  QTimer* timer_ = nullptr;
  int currentBar_ = 0;
  int totalBar_ = 0;
  int elapsedSeconds_ = 0;
  int remainingSeconds_ = 0;
};

}  // namespace vuvide
