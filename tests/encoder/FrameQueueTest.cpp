// The queue between the reading and the encoding thread: a failure on either side reaches
// the other, even while it waits.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "encoder/FrameQueue.h"

namespace vuvide::encoder {
namespace {

QueueItem PictureItem() {
  return {QueueItem::Kind::Picture, NewFrame()};
}

TEST(FrameQueue, AReaderFailureComesAfterWhatWasQueuedBeforeIt) {
  FrameQueue queue;
  ASSERT_TRUE(queue.Push(PictureItem()));
  ASSERT_TRUE(queue.Push({QueueItem::Kind::EndOfInput, nullptr}));
  queue.Fail(std::make_exception_ptr(std::runtime_error("damaged")));
  EXPECT_EQ(queue.Pop().kind, QueueItem::Kind::Picture);
  EXPECT_EQ(queue.Pop().kind, QueueItem::Kind::EndOfInput);
  EXPECT_THROW(queue.Pop(), std::runtime_error);
}

TEST(FrameQueue, AFailureWakesTheEncoderWaitingForItems) {
  FrameQueue queue;
  std::thread reader(
      [&queue] { queue.Fail(std::make_exception_ptr(std::runtime_error("cannot read"))); });
  EXPECT_THROW(queue.Pop(), std::runtime_error);
  reader.join();
}

TEST(FrameQueue, AbandonWakesTheReaderWaitingForRoomAndRefusesMore) {
  FrameQueue queue;
  std::thread reader([&queue] {
    // More pictures than the queue holds: the reader waits until the encoder gives up.
    while (queue.Push(PictureItem())) {
    }
  });
  queue.Pop();
  queue.Abandon();
  reader.join();
  EXPECT_FALSE(queue.Push(PictureItem()));
}

}  // namespace
}  // namespace vuvide::encoder
