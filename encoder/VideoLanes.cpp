/*
 * Cuts the pictures into chunks of chunkFrames_ pictures, sends chunk n to lane n mod the lane
 * count, and collects each lane's packets back into their chunk, so that Drain can write whole
 * chunks in chunk order. The caller's thread calls Add for every picture, Drain whenever it likes,
 * and Finish once after the last picture. Each lane thread runs Work on its own job queue and
 * encoder. The lanes and the caller share chunks_, firstChunk_ and failure_ under lock_, and
 * changed_ wakes both sides on any change. A lane's first failure is kept and rethrown on the
 * caller's next Push, Drain or Finish.
 */
#include "encoder/VideoLanes.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace vuvide::encoder {

VideoLanes::VideoLanes(Open open, int lanes, int chunkFrames)
    : open_(std::move(open)),
      chunkFrames_(lanes > 1 ? chunkFrames : std::numeric_limits<int>::max()),
      lanes_(static_cast<size_t>(std::max(lanes, 1))),
      laneCapacity_(lanes > 1 ? static_cast<size_t>(chunkFrames) + 2 : 8) {
  // lanes_ is never resized after this, so the captured this and index stay valid for each
  // thread's lifetime.
  for (size_t i = 0; i < lanes_.size(); ++i) lanes_[i].thread = std::thread([this, i] { Work(i); });
}

// Pending jobs are dropped and a Stop is queued on each lane, so each thread returns after at most
// the job it is running. Push never makes a Stop wait, and a lane that failed has already returned
// from Work.
VideoLanes::~VideoLanes() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
    for (Lane& lane : lanes_) {
      lane.jobs.clear();
      lane.jobs.push_back({Job::Kind::Stop, nullptr, 0});
    }
    changed_.notify_all();
  }
  for (Lane& lane : lanes_)
    if (lane.thread.joinable()) lane.thread.join();
}

void VideoLanes::Push(size_t lane, Job job) {
  std::unique_lock lock(lock_);
  // Only Picture jobs wait for room, so EndChunk and Flush jobs are queued at once even on a full
  // lane.
  changed_.wait(lock, [&] {
    return failure_ || stopping_ || lanes_[lane].jobs.size() < laneCapacity_ ||
           job.kind != Job::Kind::Picture;
  });
  if (failure_) std::rethrow_exception(failure_);
  lanes_[lane].jobs.push_back(std::move(job));
  changed_.notify_all();
}

void VideoLanes::Add(FramePtr picture) {
  // With chunkFrames 30 and 4 lanes, picture 60 opens chunk 2 on lane 2. Chunk 1 gets its EndChunk
  // on lane 1, queued behind its last picture, and picture 65 is simply chunk 2 on lane 2.
  const int64_t chunk = pictures_ / chunkFrames_;
  const bool first = pictures_ % chunkFrames_ == 0;
  ++pictures_;
  const size_t lane = static_cast<size_t>(chunk % static_cast<int64_t>(lanes_.size()));
  if (first) {
    if (chunk > 0) {
      const int64_t previous = chunk - 1;
      Push(static_cast<size_t>(previous % static_cast<int64_t>(lanes_.size())),
           {Job::Kind::EndChunk, nullptr, previous});
    }
    {
      std::lock_guard lock(lock_);
      // The chunk exists before any of its pictures is queued, so Receive always finds it in
      // chunks_.
      chunks_.emplace_back();
    }
    // Every chunk can be decoded on its own.
    if (lanes_.size() > 1) picture->pict_type = AV_PICTURE_TYPE_I;
  }
  {
    std::lock_guard lock(lock_);
    // The picture is counted before its lane can see it, so Done never judges the chunk against a
    // count that lacks it.
    ++chunks_.back().pictures;
  }
  Push(lane, {Job::Kind::Picture, std::move(picture), chunk});
}

void VideoLanes::Work(size_t index) {
  Lane& lane = lanes_[index];
  try {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return !lane.jobs.empty(); });
        job = std::move(lane.jobs.front());
        lane.jobs.pop_front();
        // Taking a job frees room for a Picture that Push is waiting to queue.
        changed_.notify_all();
      }
      if (job.kind == Job::Kind::Stop) return;
      if (job.kind == Job::Kind::EndChunk) {
        EndChunk(job.chunk);
        continue;
      }
      // The encoder is opened on the lane's own thread, at its first picture or flush.
      if (!lane.codec) lane.codec = open_();
      if (job.picture && lanes_.size() > 1) {
        // The encoder sees the lane's pictures as 0, 1, 2... For example, lane 1 of 2 with chunks
        // of 30 gets the pictures of chunks 1 and 3 as 0..29 and 30..59. Each stamp keeps the real
        // pts and chunk, so Receive can restore them.
        lane.stamps.push_back({lane.count, job.picture->pts, job.chunk});
        job.picture->pts = lane.count++;
      }
      // A Flush carries no picture, so this sends the end of the stream.
      const int error = avcodec_send_frame(lane.codec.get(), job.picture.get());
      if (error < 0) throw std::runtime_error(LibraryReason(error));
      // A packet may belong to an earlier picture, even one of the lane's previous chunk; Receive
      // routes it by its stamp, not by this job's chunk.
      Receive(lane, job.chunk);
      if (job.kind == Job::Kind::Flush) {
        // The encoder has given everything: a picture still waiting never gets its packet.
        if (!lane.stamps.empty())
          throw std::runtime_error("the encoder gave no packet for " +
                                   std::to_string(lane.stamps.size()) +
                                   " pictures, so their chunk cannot be completed");
        // Add never ends the last chunk, and with one lane it never ends chunk 0, so the flush
        // marks it ended.
        EndChunk(job.chunk);
      }
    }
  } catch (...) {
    // Only the first failure is kept. The wakeup lets a waiting Push or Finish see it and rethrow.
    std::lock_guard lock(lock_);
    if (!failure_) failure_ = std::current_exception();
    changed_.notify_all();
  }
}

void VideoLanes::Receive(Lane& lane, int64_t chunk) {
  int64_t into = chunk;
  for (;;) {
    PacketPtr packet = NewPacket();
    const int error = avcodec_receive_packet(lane.codec.get(), packet.get());
    // EAGAIN means the encoder wants more pictures; EOF comes after a flush has given everything.
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
    if (error < 0) throw std::runtime_error(LibraryReason(error));
    if (lanes_.size() > 1) {
      // No B-frames: packets come out in picture order, one per picture.
      if (lane.stamps.empty())
        throw std::runtime_error("the encoder gave more packets than pictures");
      const Lane::Stamp stamp = lane.stamps.front();
      // A packet that belongs to a later picture: the encoder skipped one.
      if (packet->pts != AV_NOPTS_VALUE && packet->pts != stamp.sent)
        throw std::runtime_error("the encoder gave no packet for a picture at " +
                                 std::to_string(stamp.place) +
                                 ", so its chunk cannot be completed");
      // The output pts is restored. The dts is the same because packets come out in picture order.
      packet->pts = packet->dts = stamp.place;
      into = stamp.chunk;
      lane.stamps.pop_front();
    }
    std::lock_guard lock(lock_);
    // The chunk cannot have been written yet: Done needs this packet counted first.
    Chunk& target = chunks_[static_cast<size_t>(into - firstChunk_)];
    target.packets.push_back(std::move(packet));
    ++target.received;
    changed_.notify_all();
  }
}

void VideoLanes::EndChunk(int64_t chunk) {
  std::lock_guard lock(lock_);
  // A lane flushed at the end may find its last chunk long written.
  if (chunk < firstChunk_) return;
  chunks_[static_cast<size_t>(chunk - firstChunk_)].ended = true;
  changed_.notify_all();
}

void VideoLanes::Drain(const Write& write) {
  for (;;) {
    PacketPtr packet;
    {
      std::lock_guard lock(lock_);
      if (failure_) std::rethrow_exception(failure_);
      // Only a done chunk with no packets left is dropped. An unfinished chunk at the front holds
      // back every later one, which keeps the output in chunk order.
      while (!chunks_.empty() && Done(chunks_.front()) && chunks_.front().packets.empty()) {
        chunks_.pop_front();
        ++firstChunk_;
      }
      if (chunks_.empty() || chunks_.front().packets.empty()) return;
      packet = std::move(chunks_.front().packets.front());
      chunks_.front().packets.pop_front();
    }
    // The write runs outside the lock, so the lanes keep encoding meanwhile.
    write(packet.get());
  }
}

void VideoLanes::Finish(const Write& write) {
  // Every lane that got pictures is flushed: an encoder that looks ahead (libx264) or
  // lags (libvpx) still holds the last pictures of its last chunk, not only the lane of
  // the very last chunk.
  const int64_t lanes = static_cast<int64_t>(lanes_.size());
  // For example, 95 pictures in chunks of 30 make 4 chunks, 0..3. With 2 lanes, chunk 3 is flushed
  // on lane 1 and chunk 2 on lane 0. With one lane this is a single flush of chunk 0.
  const int64_t chunks = pictures_ > 0 ? (pictures_ - 1) / chunkFrames_ + 1 : 0;
  for (int64_t last = chunks - 1; last >= 0 && last >= chunks - lanes; --last)
    Push(static_cast<size_t>(last % lanes), {Job::Kind::Flush, nullptr, last});
  for (;;) {
    Drain(write);
    std::unique_lock lock(lock_);
    if (failure_) std::rethrow_exception(failure_);
    if (chunks_.empty()) return;
    // The wait wakes on a failure, a packet to write, or a front chunk that is done.
    changed_.wait(lock, [&] {
      return failure_ || chunks_.empty() || !chunks_.front().packets.empty() ||
             Done(chunks_.front());
    });
  }
}

}  // namespace vuvide::encoder
