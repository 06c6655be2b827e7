#include "encoder/Libav.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace vuvide::encoder {
namespace {

std::mutex gWriteLock;
std::atomic<bool> gSilent{false};
std::atomic<bool> gPipeOpen{true};
thread_local std::string tLastError;

void WriteTo(int fd, const std::string& text) {
  std::lock_guard lock(gWriteLock);
  if (gSilent.load()) return;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      gPipeOpen.store(false);
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void LogLine(void* object, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char line[1024];
  int prefix = 1;
  av_log_format_line2(object, level, format, args, line, sizeof line, &prefix);
  std::string text(line);
  if (text.empty()) return;
  if (text.back() != '\n') text += '\n';
  // The reason kept for a failure: the message without FFmpeg's "[codec @ 0x...] " prefix.
  std::string reason = text.substr(0, text.size() - 1);
  if (!reason.empty() && reason.front() == '[') {
    const auto close = reason.find("] ");
    if (close != std::string::npos) reason.erase(0, close + 2);
  }
  if (!reason.empty()) tLastError = reason;
  WriteTo(2, text);
}

}  // namespace

FramePtr NewFrame() {
  FramePtr frame(av_frame_alloc());
  if (!frame) throw std::bad_alloc();
  return frame;
}

PacketPtr NewPacket() {
  PacketPtr packet(av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  return packet;
}

AVChannelLayout DefaultLayout(int channels) {
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, channels);
  return layout;
}

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

std::string LibraryReason(int error) {
  std::string reason = tLastError.empty() ? ErrorText(error) : tLastError;
  tLastError.clear();
  return reason;
}

void ClearLibraryReason() {
  tLastError.clear();
}

void RouteLibraryLog() {
  av_log_set_level(AV_LOG_ERROR);
  av_log_set_callback(LogLine);
}

void Say(const std::string& text) {
  WriteTo(2, text);
}

void Status(const std::string& text) {
  WriteTo(1, text);
}

void Silence() {
  std::lock_guard lock(gWriteLock);
  gSilent.store(true);
}

bool PipeOpen() {
  return gPipeOpen.load();
}

}  // namespace vuvide::encoder
