/*
 * One mutex guards the deque, its picture count, the reader's failure and the abandon flag, and
 * one condition variable serves both sides: every change notifies all waiters, and each rechecks
 * its own condition.
 */
#include "encoder/FrameQueue.h"

namespace vuvide::encoder {

bool FrameQueue::Push(QueueItem item) {
  std::unique_lock lock(lock_);
  const bool picture = item.kind == QueueItem::Kind::Picture;
  changed_.wait(lock, [&] {
    // Pictures count against the limit of six and everything else only against 512, so sound and
    // end markers still pass while pictures wait.
    return abandoned_ || (items_.size() < kItems && (!picture || pictures_ < kPictures));
  });
  if (abandoned_) return false;
  if (picture) ++pictures_;
  items_.push_back(std::move(item));
  changed_.notify_all();
  return true;
}

QueueItem FrameQueue::Pop() {
  std::unique_lock lock(lock_);
  changed_.wait(lock, [&] { return !items_.empty() || failure_; });
  // Reached only when nothing is queued, so every item pushed before Fail is taken first.
  if (items_.empty()) std::rethrow_exception(failure_);
  QueueItem item = std::move(items_.front());
  items_.pop_front();
  if (item.kind == QueueItem::Kind::Picture) --pictures_;
  changed_.notify_all();
  return item;
}

void FrameQueue::Fail(std::exception_ptr failure) {
  std::lock_guard lock(lock_);
  failure_ = std::move(failure);
  changed_.notify_all();
}

void FrameQueue::Abandon() {
  std::lock_guard lock(lock_);
  abandoned_ = true;
  items_.clear();
  pictures_ = 0;
  changed_.notify_all();
}

}  // namespace vuvide::encoder
