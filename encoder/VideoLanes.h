#pragma once
// Video encoding on every core. Most of libavcodec's encoders that the profiles name run on
// one thread (WMV, MS MPEG-4, Flash Video) or spread only part of their work over slices
// (MPEG-4, MPEG-1/2), so the pictures are cut into chunks that start with a key picture
// and each lane (one thread, one encoder) encodes every n-th chunk. An encoder without
// B-frames gives one packet per picture, in picture order (one that looks ahead holds some
// back until later pictures or the end push them out), so a chunk is complete once every
// picture's packet is back; the packets are handed on in picture order.
//
// An encoder that gives no packet for a picture (one that skips pictures it finds
// unchanged) cannot be cut into lanes: its chunk would never be complete. That fails the
// run with a reason instead of waiting for the packet.
//
// Encoders with B-frames keep one lane (fed from its own thread, with libavcodec's slice
// threads), as their packets come out late and reordered.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "encoder/Libav.h"

namespace vuvide::encoder {

class VideoLanes {
 public:
  // Opens one encoder with the output's settings; called once per lane, on that lane.
  using Open = std::function<CodecPtr()>;
  using Write = std::function<void(AVPacket*)>;

  // `lanes` of 1 encodes everything in one piece; `chunkFrames` is the length of a chunk
  // (and so the distance between forced key pictures) when there are more.
  VideoLanes(Open open, int lanes, int chunkFrames);
  ~VideoLanes();
  VideoLanes(const VideoLanes&) = delete;
  VideoLanes& operator=(const VideoLanes&) = delete;

  // The next picture, its pts set. Waits while its lane is a chunk behind. Rethrows a
  // lane's failure.
  void Add(FramePtr picture);
  // Hands the packets that are ready, in order, to `write` (on the calling thread).
  void Drain(const Write& write);
  // After the last picture: waits for every lane and hands over the rest.
  void Finish(const Write& write);

  // The encoder's delay-free packets: how chunks of one lane may follow each other.
  static bool CanSplit(const AVCodecContext* settings) { return settings->max_b_frames == 0; }

 private:
  struct Job {
    enum class Kind { Picture, EndChunk, Flush, Stop } kind = Kind::Stop;
    FramePtr picture;
    int64_t chunk = 0;
  };
  struct Lane {
    std::thread thread;
    std::deque<Job> jobs;
    CodecPtr codec;
    // With several lanes an encoder sees its pictures one after another (its rate
    // control counts time by timestamps): these are their places in the output.
    struct Stamp {
      int64_t sent;   // the pts the lane's encoder got
      int64_t place;  // the pts in the output
      int64_t chunk;
    };
    std::deque<Stamp> stamps;
    int64_t count = 0;
  };
  struct Chunk {
    std::deque<PacketPtr> packets;
    int64_t pictures = 0;  // given to its lane
    int64_t received = 0;  // packets back from the lane
    bool ended = false;    // its last picture went to the lane
  };
  // All of a chunk's packets are in: with several lanes, one packet per picture.
  bool Done(const Chunk& chunk) const {
    return chunk.ended && (lanes_.size() == 1 || chunk.received >= chunk.pictures);
  }

  void Push(size_t lane, Job job);
  void Work(size_t lane);
  void Receive(Lane& lane, int64_t chunk);
  void EndChunk(int64_t chunk);

  Open open_;
  int chunkFrames_;
  std::vector<Lane> lanes_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Chunk> chunks_;  // chunks not yet written, from firstChunk_ on
  int64_t firstChunk_ = 0;
  int64_t pictures_ = 0;
  std::exception_ptr failure_;
  bool stopping_ = false;
  size_t laneCapacity_;
};

}  // namespace vuvide::encoder
