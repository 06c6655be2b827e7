/*
 * Drives the job's progress display: a one-second QTimer calls Tick, which counts elapsed seconds,
 * refreshes the remaining estimate from the last total bar and emits clockChanged. SetBars keeps
 * the last bar values so either one can be updated alone. Start resets both counters before the
 * timer runs, and ShowDone stops it with full bars.
 */
#include "engine/JobClock.h"

#include <QTimer>
#include <algorithm>

#include "engine/Progress.h"
#include "tasks/TimeText.h"

namespace vuvide {

JobClock::JobClock(QObject* parent) : QObject(parent) {
  timer_ = new QTimer(this);
  timer_->setObjectName("timerTime");
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void JobClock::Clear() {
  emit clockChanged(QString(), QString());
  SetBars(0, 0);
}

void JobClock::Start() {
  elapsedSeconds_ = 0;
  remainingSeconds_ = 0;
  timer_->start();
}

void JobClock::Stop() {
  timer_->stop();
}

bool JobClock::Running() const {
  return timer_->isActive();
}

void JobClock::SetBars(std::optional<int> current, std::optional<int> total) {
  if (current) currentBar_ = ClampPercent(*current);
  if (total) totalBar_ = ClampPercent(*total);
  emit barsChanged(currentBar_, totalBar_);
}

void JobClock::Tick() {
  ++elapsedSeconds_;
  // When no estimate can be had for this tick, the previous remaining time is kept.
  if (const auto remaining = RemainingSecondsFor(elapsedSeconds_, totalBar_))
    remainingSeconds_ = *remaining;
  ShowClock();
}

void JobClock::ShowDone() {
  SetBars(100, 100);
  timer_->stop();
  remainingSeconds_ = 0;
  ShowClock();
}

void JobClock::ShowClock() {
  // A negative remaining time is shown as zero.
  emit clockChanged(QString::fromStdString(FormatTimeText(elapsedSeconds_)),
                    QString::fromStdString(FormatTimeText(std::max(remainingSeconds_, 0))));
}

}  // namespace vuvide
