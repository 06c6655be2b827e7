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
void Status(const std::string& text);
void Silence();

// False once a write to the pipe has failed: nobody reads the run any more.
bool PipeOpen();

}  // namespace vuvide::encoder
