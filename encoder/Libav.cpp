/*
 * Wraps FFmpeg's allocation, input opening, version-dependent fields and encoder capability lists,
 * and routes its error log to standard error. All text for standard error and standard output
 * passes through one writer under a mutex, which Silence() stops and which notes a broken pipe.
 * Each thread keeps the last error line FFmpeg logged on it, so LibraryReason can return that line
 * in place of the bare error code's text.
 */
#include "encoder/Libav.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "encoder/Failure.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace vuvide::encoder {
namespace {

// Serialises writes from all threads so that lines never interleave; Silence() takes it too, so a
// text being written finishes before silence begins.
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
    // A failed or empty write drops the rest of the text and marks the pipe closed; later texts
    // are still tried.
    if (n <= 0) {
      gPipeOpen.store(false);
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void LogLine(void* object, int level, const char* format, va_list args) {
  // Messages less severe than errors (warnings, information, debugging) carry higher levels and
  // are dropped here.
  if (level > AV_LOG_ERROR) return;
  char line[1024];
  int prefix = 1;
  // With prefix set, FFmpeg puts the logging object's "[name @ pointer] " tag before the message;
  // the line is cut to 1023 characters.
  av_log_format_line2(object, level, format, args, line, sizeof line, &prefix);
  std::string text(line);
  if (text.empty()) return;
  if (text.back() != '\n') text += '\n';
  // The reason kept for a failure: the message without FFmpeg's "[codec @ 0x...] " prefix.
  std::string reason = text.substr(0, text.size() - 1);
  // For example "[aac @ 0x10] Too many channels" keeps "Too many channels"; a line without "] "
  // stays whole.
  if (!reason.empty() && reason.front() == '[') {
    const auto close = reason.find("] ");
    if (close != std::string::npos) reason.erase(0, close + 2);
  }
  // Kept per thread, so the reading and encoding threads never see each other's reasons.
  if (!reason.empty()) tLastError = reason;
  WriteTo(2, text);
}

}  // namespace

#ifdef __SANITIZE_THREAD__
// Under ThreadSanitizer: FFmpeg's libraries are not instrumented, so the atomic reference
// counts of their buffers (released on the reading thread, made on a decoder's frame
// threads) look like races that are none. Races in this program's own code still report.
extern "C" const char* __tsan_default_suppressions() {
  return "race:av_buffer_unref\n"
         "race:av_buffer_make_writable\n"
         "race:av_frame_unref\n";
}
#endif

#ifdef __SANITIZE_ADDRESS__
// Under AddressSanitizer: x265 3.5 keeps one block of its own after the encoder is closed
// (made and lost inside the library); leaks of this program's own still report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265.so\n";
}
#endif

FramePtr NewFrame() {
  FramePtr frame(av_frame_alloc());
  // av_frame_alloc fails only for lack of memory.
  if (!frame) throw std::bad_alloc();
  return frame;
}

PacketPtr NewPacket() {
  PacketPtr packet(av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  return packet;
}

InputPtr OpenInput(const std::string& path) {
  AVFormatContext* opened = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "fflags", "+genpts", 0);
  // Cleared first so that a line logged by an earlier call is not reported as this failure's
  // reason.
  ClearLibraryReason();
  int error = avformat_open_input(&opened, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  // On failure avformat_open_input frees what it made and leaves opened null, so only a successful
  // open is handed to InputPtr.
  if (error < 0) InputFailure(path, LibraryReason(error));
  InputPtr format(opened);
  ClearLibraryReason();
  error = avformat_find_stream_info(format.get(), nullptr);
  if (error < 0) InputFailure(path, LibraryReason(error));
  return format;
}

int64_t FrameDuration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
  // A negative or zero length is reported as 0, meaning unknown.
  return frame->duration > 0 ? frame->duration : 0;
#else
  return frame->pkt_duration > 0 ? frame->pkt_duration : 0;
#endif
}

bool IsInterlaced(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 7, 100)
  return (frame->flags & AV_FRAME_FLAG_INTERLACED) != 0;
#else
  return frame->interlaced_frame != 0;
#endif
}

bool TopFieldFirst(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 7, 100)
  return (frame->flags & AV_FRAME_FLAG_TOP_FIELD_FIRST) != 0;
#else
  return frame->top_field_first != 0;
#endif
}

const uint8_t* StreamSideData(const AVStream* stream, AVPacketSideDataType type) {
#if LIBAVFORMAT_VERSION_INT >= AV_VERSION_INT(60, 15, 100)
  const AVPacketSideData* data = av_packet_side_data_get(
      stream->codecpar->coded_side_data, stream->codecpar->nb_coded_side_data, type);
  return data ? data->data : nullptr;
#else
  return av_stream_get_side_data(stream, type, nullptr);
#endif
}

#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
namespace {
template <typename T>
const T* Supported(const AVCodec* codec, AVCodecConfig config) {
  const void* list = nullptr;
  int count = 0;
  // A failed query is treated like an encoder that accepts anything; a list that is returned is
  // read-only and kept by libavcodec.
  if (avcodec_get_supported_config(nullptr, codec, config, 0, &list, &count) < 0) return nullptr;
  return static_cast<const T*>(list);
}
}  // namespace

const int* SupportedSampleRates(const AVCodec* codec) {
  return Supported<int>(codec, AV_CODEC_CONFIG_SAMPLE_RATE);
}
const AVSampleFormat* SupportedSampleFormats(const AVCodec* codec) {
  return Supported<AVSampleFormat>(codec, AV_CODEC_CONFIG_SAMPLE_FORMAT);
}
const AVChannelLayout* SupportedLayouts(const AVCodec* codec) {
  return Supported<AVChannelLayout>(codec, AV_CODEC_CONFIG_CHANNEL_LAYOUT);
}
#else
const int* SupportedSampleRates(const AVCodec* codec) {
  return codec->supported_samplerates;
}
const AVSampleFormat* SupportedSampleFormats(const AVCodec* codec) {
  return codec->sample_fmts;
}
const AVChannelLayout* SupportedLayouts(const AVCodec* codec) {
  return codec->ch_layouts;
}
#endif

void Need(int result) {
  if (result < 0) throw std::bad_alloc();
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
  // For example, a header that fails after the log said "FLV does not support sample rate 48000,
  // ..." gives that line rather than the code's generic text; the line is forgotten once read, so
  // a later failure cannot repeat it.
  std::string reason = tLastError.empty() ? ErrorText(error) : tLastError;
  tLastError.clear();
  return reason;
}

void ClearLibraryReason() {
  tLastError.clear();
}

void RouteLibraryLog() {
  av_log_set_level(AV_LOG_ERROR);
  // From here on, each FFmpeg log call on any thread runs LogLine.
  av_log_set_callback(LogLine);
}

void Say(const std::string& text) {
  WriteTo(2, text);
}

void Warning(const std::string& path, const std::string& what) {
  WriteTo(2, "Warning: \"" + path + "\": " + what + "\n");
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
