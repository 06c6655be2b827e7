#pragma once
// Small owners and helpers for FFmpeg's C objects, shared by the reading and the writing
// side of asapi.dll.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <string>

namespace vuvide::encoder {

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecFree {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct GraphFree {
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct InputClose {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphFree>;
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;

FramePtr NewFrame();
PacketPtr NewPacket();

// Opens a media file and reads its stream facts; a picture without a time of its own (a
// program stream's last one) gets the one its decoding time and length give it. Throws
// Failure naming the file.
InputPtr OpenInput(const std::string& path);

// Fields and calls that FFmpeg moved after 5.1 (the release this program is built with on
// Debian 12), read the way the libraries it is compiled against want them, so that a newer
// FFmpeg builds without deprecation warnings and reads the same values.
// How long a decoded picture lasts, in its stream's time base (0 when unknown).
int64_t FrameDuration(const AVFrame* frame);
// Whether a decoded picture holds two interlaced fields, and which comes first.
bool IsInterlaced(const AVFrame* frame);
bool TopFieldFirst(const AVFrame* frame);
// A stream's side data of one kind (a display matrix, HDR mastering data), or nullptr.
const uint8_t* StreamSideData(const AVStream* stream, AVPacketSideDataType type);
// What an encoder accepts; nullptr when it takes anything. Each list ends as FFmpeg ends
// it: with 0, AV_SAMPLE_FMT_NONE, or a layout of no channels.
const int* SupportedSampleRates(const AVCodec* codec);
const AVSampleFormat* SupportedSampleFormats(const AVCodec* codec);
const AVChannelLayout* SupportedLayouts(const AVCodec* codec);

// For the calls that fail only when memory runs out (copies of parameters, layouts and
// samples): throws std::bad_alloc on a negative result.
void Need(int result);

// FFmpeg's usual layout for a channel count (1 mono, 2 stereo, 6 5.1, ...).
AVChannelLayout DefaultLayout(int channels);

// FFmpeg's text for an error code, such as "Invalid data found when processing input".
std::string ErrorText(int error);

// The last error FFmpeg's libraries logged on this thread, or else ErrorText(error): the
// log usually says more ("FLV does not support sample rate 48000, ...").
std::string LibraryReason(int error);
// Forgets the thread's last logged error, before a call whose failure LibraryReason explains.
void ClearLibraryReason();

// Routes FFmpeg's log through Say(), errors only, and remembers each thread's last error.
void RouteLibraryLog();

// Write a text at once: Say() to standard error (messages, reasons), Status() to standard
// output (progress lines); the joiner reads both through one pipe. Thread-safe. After
// Silence() nothing more is written, so that a failure's reason stays the last line.
void Say(const std::string& text);
// A line that tells what was done about a fault of an input that the run got over (the
// job lists these): "Warning: " and the quoted file name before `what`.
void Warning(const std::string& path, const std::string& what);
void Status(const std::string& text);
void Silence();

// False once a write to the pipe has failed: nobody reads the run any more.
bool PipeOpen();

}  // namespace vuvide::encoder
