// Video lanes with an encoder that holds pictures back: every picture's packet comes out,
// in order, whatever the number of cores of the machine that runs the test. A lane that
// fails, or whose encoder skips pictures, ends the run with a reason instead of waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "encoder/VideoLanes.h"

namespace vuvide::encoder {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// libx264 as FFmpeg opens it, without B-frames: it looks ahead (rate control and
// macroblock tree), so its packets come out pictures later than the pictures went in.
CodecPtr OpenLookingAhead() {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) throw std::runtime_error("libavcodec has no libx264");
  CodecPtr context(avcodec_alloc_context3(codec));
  context->width = kWidth;
  context->height = kHeight;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = {1, 30};
  context->framerate = {30, 1};
  context->max_b_frames = 0;
  context->bit_rate = 200'000;
  context->thread_count = 1;
  av_opt_set(context->priv_data, "preset", "veryfast", 0);
  if (avcodec_open2(context.get(), codec, nullptr) < 0)
    throw std::runtime_error("libx264 does not open");
  return context;
}

// MPEG-4 Part 2 told to skip pictures that hardly change: it gives no packet for them.
CodecPtr OpenSkipping() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  CodecPtr context(avcodec_alloc_context3(codec));
  context->width = kWidth;
  context->height = kHeight;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = {1, 30};
  context->gop_size = 1000;
  context->thread_count = 1;
  av_opt_set_int(context->priv_data, "skip_threshold", 1'000'000, 0);
  if (avcodec_open2(context.get(), codec, nullptr) < 0)
    throw std::runtime_error("mpeg4 does not open");
  return context;
}

FramePtr Picture(int64_t number) {
  FramePtr frame = NewFrame();
  frame->width = kWidth;
  frame->height = kHeight;
  frame->format = AV_PIX_FMT_YUV420P;
  if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
  for (int plane = 0; plane < 3; ++plane) {
    const int rows = plane == 0 ? kHeight : kHeight / 2;
    for (int y = 0; y < rows; ++y)
      std::memset(frame->data[plane] + y * frame->linesize[plane],
                  static_cast<int>((number * 7 + y * (plane + 1)) % 200 + 16),
                  static_cast<size_t>(frame->linesize[plane]));
  }
  frame->pts = number;
  return frame;
}

TEST(VideoLanes, TwoLanesGiveBackEveryPictureOfAnEncoderThatLooksAhead) {
  av_log_set_level(AV_LOG_ERROR);  // no encoder statistics
  {
    // The encoder does hold pictures back: one picture in, no packet out yet.
    CodecPtr probe = OpenLookingAhead();
    FramePtr first = Picture(0);
    ASSERT_EQ(avcodec_send_frame(probe.get(), first.get()), 0);
    PacketPtr packet = NewPacket();
    ASSERT_EQ(avcodec_receive_packet(probe.get(), packet.get()), AVERROR(EAGAIN));
  }
  constexpr int kChunk = 10;
  // Chunks end in either lane: 45 pictures make four whole chunks and half of a fifth.
  for (const int pictures : {45, 40, 7}) {
    SCOPED_TRACE(pictures);
    std::vector<int64_t> order;
    std::vector<int64_t> keys;
    const VideoLanes::Write write = [&](AVPacket* packet) {
      order.push_back(packet->pts);
      if (packet->flags & AV_PKT_FLAG_KEY) keys.push_back(packet->pts);
    };
    VideoLanes lanes(OpenLookingAhead, 2, kChunk);
    for (int64_t n = 0; n < pictures; ++n) {
      lanes.Add(Picture(n));
      lanes.Drain(write);
    }
    lanes.Finish(write);
    ASSERT_EQ(order.size(), static_cast<size_t>(pictures));
    for (int64_t n = 0; n < pictures; ++n) EXPECT_EQ(order[static_cast<size_t>(n)], n);
    // Every chunk starts with a key picture, so the lanes' pieces join up.
    for (int64_t start = 0; start < pictures; start += kChunk)
      EXPECT_NE(std::find(keys.begin(), keys.end(), start), keys.end()) << start;
  }
}

// Feeds `pictures` pictures through the lanes; returns the packets' pts in the order
// written, or throws what the lanes threw.
std::vector<int64_t> Encode(VideoLanes& lanes, int pictures, bool same = false) {
  std::vector<int64_t> order;
  const VideoLanes::Write write = [&](AVPacket* packet) { order.push_back(packet->pts); };
  for (int64_t n = 0; n < pictures; ++n) {
    FramePtr picture = Picture(same ? 0 : n);
    picture->pts = n;
    lanes.Add(std::move(picture));
    lanes.Drain(write);
  }
  lanes.Finish(write);
  return order;
}

TEST(VideoLanes, OneLaneGivesBackEveryPictureInOrder) {
  av_log_set_level(AV_LOG_ERROR);
  VideoLanes lanes(OpenLookingAhead, 1, 10);
  const std::vector<int64_t> order = Encode(lanes, 25);
  ASSERT_EQ(order.size(), 25u);
  for (int64_t n = 0; n < 25; ++n) EXPECT_EQ(order[static_cast<size_t>(n)], n);
}

TEST(VideoLanes, AFailingLaneEndsTheRunWithItsReason) {
  int opened = 0;
  std::mutex lock;
  const VideoLanes::Open second = [&]() -> CodecPtr {
    std::lock_guard guard(lock);
    if (opened++ == 1) throw std::runtime_error("the second encoder does not open");
    return OpenLookingAhead();
  };
  VideoLanes lanes(second, 2, 5);
  try {
    Encode(lanes, 40);
    FAIL() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the second encoder does not open");
  }
}

// An encoder that skips pictures in lanes would leave a chunk waiting forever for their
// packets; the run fails with a reason, whether the skipped picture is in the middle or at
// the very end. In one piece it simply writes fewer packets.
TEST(VideoLanes, PacketsThatNeverComeFailTheRunInsteadOfWaiting) {
  for (const int pictures : {40, 12}) {
    SCOPED_TRACE(pictures);
    VideoLanes lanes(OpenSkipping, 2, 5);
    try {
      Encode(lanes, pictures, true);
      FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("gave no packet"), std::string::npos)
          << error.what();
    }
  }
  VideoLanes one(OpenSkipping, 1, 5);
  const std::vector<int64_t> order = Encode(one, 40, true);
  EXPECT_GT(order.size(), 0u);
  EXPECT_LT(order.size(), 40u);
}

}  // namespace
}  // namespace vuvide::encoder
