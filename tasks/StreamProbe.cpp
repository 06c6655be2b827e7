#include "tasks/StreamProbe.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace vuvide {
namespace {

struct InputClose {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

[[noreturn]] void CannotRead(const std::string& path, const std::string& why) {
  throw std::runtime_error("Cannot read \"" + ShownName(path) + "\": " + why);
}

std::string FileType(const AVFormatContext* format) {
  const std::string name = format->iformat ? format->iformat->name : "";
  if (name.rfind("mov,mp4", 0) == 0) return "MP4/MOV";
  if (name.rfind("matroska", 0) == 0) return "Matroska/WebM";
  if (name == "mpegts") return "MPEG-TS";
  if (name == "avi") return "AVI";
  if (name == "mpeg") return "MPEG-PS";
  if (name == "flv") return "FLV";
  return name;
}

// Containers that keep the codec's configuration once for the whole file; the others
// carry it inside the stream, where FFmpeg's reader only guesses one from the first
// packets.
bool KeepsConfiguration(const std::string& fileType) {
  return fileType == "MP4/MOV" || fileType == "Matroska/WebM" || fileType == "FLV";
}

// A short digest of configuration data (FNV-1a), with its length.
std::string Digest(const uint8_t* data, int size) {
  if (!data || size <= 0) return {};
  uint64_t hash = 1469598103934665603ULL;
  for (int i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ULL;
  char text[48];
  std::snprintf(text, sizeof text, "%d bytes, %016llx", size,
                static_cast<unsigned long long>(hash));
  return text;
}

std::string Rate(AVRational rate) {
  if (rate.num <= 0 || rate.den <= 0) return {};
  av_reduce(&rate.num, &rate.den, rate.num, rate.den, 1 << 30);
  if (rate.den == 1) return std::to_string(rate.num);
  return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

std::string Shape(AVRational shape) {
  if (shape.num <= 0 || shape.den <= 0) return "1:1";  // not given: square
  av_reduce(&shape.num, &shape.den, shape.num, shape.den, 1 << 30);
  return std::to_string(shape.num) + ":" + std::to_string(shape.den);
}

std::string FieldOrder(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE:
      return "progressive";
    case AV_FIELD_TT:
      return "top field first";
    case AV_FIELD_BB:
      return "bottom field first";
    case AV_FIELD_TB:
      return "top field coded first, bottom shown first";
    case AV_FIELD_BT:
      return "bottom field coded first, top shown first";
    default:
      return {};
  }
}

std::string Profile(const AVCodecParameters* codec) {
  const char* name = avcodec_profile_name(codec->codec_id, codec->profile);
  return name ? name : "";
}

// The turn a player gives the picture, from the stream's display matrix: 0, 90, 180, 270.
int Rotation(const AVStream* stream) {
  size_t size = 0;
  const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (!matrix || size < 9 * sizeof(int32_t)) return 0;
  const double turn =
      -std::round(av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)));
  return ((static_cast<int>(turn) % 360) + 360) % 360;
}

}  // namespace

KeptStreams KeptStreamsOf(const AVFormatContext* format) {
  KeptStreams kept;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const auto type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_VIDEO && kept.picture < 0 &&
        !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
      kept.picture = static_cast<int>(i);
    if (type == AVMEDIA_TYPE_AUDIO && kept.sound < 0) kept.sound = static_cast<int>(i);
  }
  return kept;
}

InputFacts FactsOf(const std::string& path, const AVFormatContext* format) {
  InputFacts facts;
  facts.path = path;
  facts.fileType = FileType(format);
  const bool configuration = KeepsConfiguration(facts.fileType);
  const KeptStreams kept = KeptStreamsOf(format);
  if (kept.picture >= 0) {
    const AVStream* stream = format->streams[kept.picture];
    const AVCodecParameters* codec = stream->codecpar;
    PictureFacts picture;
    picture.codec = avcodec_get_name(codec->codec_id);
    picture.profile = Profile(codec);
    picture.width = codec->width;
    picture.height = codec->height;
    picture.pixelShape = Shape(codec->sample_aspect_ratio);
    const char* pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(codec->format));
    picture.pixelFormat = pixels ? pixels : "";
    picture.frameRate =
        Rate(stream->r_frame_rate.num > 0 ? stream->r_frame_rate : stream->avg_frame_rate);
    picture.fieldOrder = FieldOrder(codec->field_order);
    picture.rotation = Rotation(stream);
    if (configuration) picture.configuration = Digest(codec->extradata, codec->extradata_size);
    facts.picture = picture;
  }
  if (kept.sound >= 0) {
    const AVCodecParameters* codec = format->streams[kept.sound]->codecpar;
    SoundFacts sound;
    sound.codec = avcodec_get_name(codec->codec_id);
    sound.profile = Profile(codec);
    sound.sampleRate = codec->sample_rate;
    sound.channels = codec->ch_layout.nb_channels;
    char layout[128] = {};
    if (codec->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC &&
        av_channel_layout_describe(&codec->ch_layout, layout, sizeof layout) > 0)
      sound.layout = layout;
    if (configuration) sound.configuration = Digest(codec->extradata, codec->extradata_size);
    facts.sound = sound;
  }
  return facts;
}

InputFacts DescribeInput(const std::string& path) {
  AVFormatContext* opened = nullptr;
  int error = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
  if (error < 0) CannotRead(path, ErrorText(error));
  std::unique_ptr<AVFormatContext, InputClose> format(opened);
  error = avformat_find_stream_info(format.get(), nullptr);
  if (error < 0) CannotRead(path, ErrorText(error));
  return FactsOf(path, format.get());
}

std::string CopyProblem(const std::vector<std::string>& paths) {
  std::vector<InputFacts> inputs;
  try {
    for (const std::string& path : paths) inputs.push_back(DescribeInput(path));
  } catch (const std::runtime_error& failure) {
    return failure.what();
  }
  const std::string mismatch = FirstMismatch(inputs);
  return mismatch.empty() ? std::string() : CopyRefusal(mismatch);
}

}  // namespace vuvide
