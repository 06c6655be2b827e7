#include "encoder/ProgramStream.h"

#include <cstring>

namespace vuvide::encoder {
namespace {

// Longest audio frame header a parser needs whole (AC-3: 7 bytes; MPEG audio: 4).
constexpr uint64_t kHeaderBytes = 7;

constexpr uint8_t kPack = 0xBA;
constexpr uint8_t kEnd = 0xB9;
constexpr uint8_t kPrivate1 = 0xBD;

size_t Be16(const uint8_t* p) {
  return static_cast<size_t>(p[0]) << 8 | p[1];
}

}  // namespace

void ProgramStreamFix::AddAudioFrame(size_t size) {
  frameStarts_.push_back(framesEnd_);
  framesEnd_ += size;
}

void ProgramStreamFix::Feed(const uint8_t* data, size_t size, std::string& out) {
  if (lost_) {
    out.append(reinterpret_cast<const char*>(data), size);
    return;
  }
  held_.append(reinterpret_cast<const char*>(data), size);
  auto* bytes = reinterpret_cast<uint8_t*>(held_.data());
  size_t at = 0;
  while (held_.size() - at >= 14) {
    uint8_t* p = bytes + at;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1) {
      lost_ = true;  // not what the muxer writes: leave the rest alone
      at = held_.size();
      break;
    }
    size_t unit = 0;
    if (p[3] == kPack)
      unit = (p[4] & 0xC0) == 0x40 ? 14 + (p[13] & 7) : 12;  // MPEG-2 or MPEG-1 pack header
    else if (p[3] == kEnd)
      unit = 4;
    else
      unit = 6 + Be16(p + 4);
    if (held_.size() - at < unit) break;
    if (p[3] == kPrivate1 || (p[3] >= 0xC0 && p[3] <= 0xDF)) Inspect(p, unit);
    at += unit;
  }
  out.append(held_, 0, at);
  held_.erase(0, at);
}

void ProgramStreamFix::Finish(std::string& out) {
  out += held_;
  held_.clear();
}

void ProgramStreamFix::Inspect(uint8_t* p, size_t size) {
  const bool mpeg2 = (p[6] & 0xC0) == 0x80;
  size_t payload = 0;
  size_t stamp = 0;  // where the timestamp is, 0 for none
  size_t stampBytes = 0;
  if (mpeg2) {
    payload = 9 + static_cast<size_t>(p[8]);
    if (p[7] & 0x80) {
      stamp = 9;
      stampBytes = (p[7] & 0x40) ? 10 : 5;
    }
  } else {
    size_t i = 6;
    while (i < size && p[i] == 0xFF) ++i;
    bool bufferField = false;
    if (i < size && (p[i] & 0xC0) == 0x40) {
      bufferField = true;  // stuffing cannot follow it; the muxer writes none here
      i += 2;
    }
    if (i < size && (p[i] & 0xE0) == 0x20 && !bufferField) {
      stamp = i;
      stampBytes = (p[i] & 0x10) ? 10 : 5;
      i += stampBytes;
    } else {
      i += 1;
    }
    payload = i;
  }
  if (payload >= size) return;
  if (p[3] == kPrivate1) {
    // Only AC-3 (sub-streams 0x80-0x87) is parsed into frames; its private header is 4 bytes.
    if (p[payload] < 0x80 || p[payload] > 0x87) return;
    payload += 4;
    if (payload > size) return;
  }
  const uint64_t start = audioOffset_;
  audioOffset_ += size - payload;
  while (frameStarts_.size() > 1 && frameStarts_[1] <= start) frameStarts_.pop_front();
  if (!stamp || frameStarts_.empty() || frameStarts_.front() > start) return;
  const uint64_t into = start - frameStarts_.front();
  if (into == 0 || into >= kHeaderBytes) return;
  if (mpeg2) {
    p[7] &= 0x3F;
    std::memset(p + stamp, 0xFF, stampBytes);
  } else {
    std::memset(p + stamp, 0xFF, stampBytes - 1);
    p[stamp + stampBytes - 1] = 0x0F;
  }
  ++fixed_;
}

}  // namespace vuvide::encoder
