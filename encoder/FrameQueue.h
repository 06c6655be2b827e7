#pragma once
// Hands decoded pictures and sound from the reading thread to the encoding thread. The
// reader waits while a few pictures are queued, so memory stays small even at 1080p; a
// failure on either side wakes the other.
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "encoder/Libav.h"
#include "encoder/Source.h"

namespace vuvide::encoder {

struct QueueItem {
  enum class Kind { Picture, Sound, EndOfInput, EndOfAll } kind = Kind::EndOfAll;
  FramePtr frame;
};

class FrameQueue {
 public:
  // Waits for room. Returns false when the encoding side has given up.
  bool Push(QueueItem item);
  // Waits for the next item. Rethrows the reader's failure once everything before it was taken.
  QueueItem Pop();
  // The reader failed: Pop() rethrows `failure` after the queued items.
  void Fail(std::exception_ptr failure);
  // The encoding side gives up: Push() returns false from now on.
  void Abandon();

 private:
  static constexpr size_t kPictures = 6;
  static constexpr size_t kItems = 512;

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<QueueItem> items_;
  size_t pictures_ = 0;
  std::exception_ptr failure_;
  bool abandoned_ = false;
};

}  // namespace vuvide::encoder
