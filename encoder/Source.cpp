#include "encoder/Source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "encoder/Failure.h"
#include "encoder/Timeline.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace vuvide::encoder {
namespace {

// A file whose streams end this much before the length its container declares is cut
// off or damaged (a download or copy that stopped halfway), not a clip with a little
// more sound than picture: more than this many seconds and more than this share.
constexpr double kMissingSeconds = 1.0;
constexpr double kMissingShare = 0.1;
// Sound decoded before the first picture that is kept until that picture's time is known:
// a little more than the longest lead kept, so that a longer one is seen as such.
constexpr int kHeldSoundSeconds = static_cast<int>(Timeline::kLongestLead) + 2;

bool IsPicture(const AVStream* stream) {
  return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
         !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

int PictureStream(AVFormatContext* format) {
  const int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (best >= 0 && IsPicture(format->streams[best])) return best;
  for (unsigned i = 0; i < format->nb_streams; ++i)
    if (IsPicture(format->streams[i])) return static_cast<int>(i);
  return -1;
}

int SoundStream(AVFormatContext* format, int picture) {
  const int best = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, picture, nullptr, 0);
  return best >= 0 ? best : -1;
}

std::string CodecName(const AVCodecParameters* codec) {
  if (codec->codec_id != AV_CODEC_ID_NONE) return avcodec_get_name(codec->codec_id);
  char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
  av_fourcc_make_string(tag, codec->codec_tag);
  return std::string("unknown codec ") + tag;
}

std::string RatioText(AVRational ratio) {
  return std::to_string(ratio.num) + "/" + std::to_string(ratio.den);
}

const int32_t* DisplayMatrix(const AVStream* stream) {
  return reinterpret_cast<const int32_t*>(StreamSideData(stream, AV_PKT_DATA_DISPLAYMATRIX));
}

std::string Describe(const AVChannelLayout& layout) {
  char text[128] = {};
  av_channel_layout_describe(&layout, text, sizeof text);
  return text;
}

}  // namespace

// Reads one input through once.
class Source::Reader {
 public:
  Reader(Source& source, const PictureTarget& picture, const SoundTarget& sound,
         const Deliver& deliver)
      : source_(source),
        format_(source.format_.get()),
        pictureTarget_(picture),
        soundTarget_(sound),
        deliver_(deliver) {}

  void Run() {
    pictureIndex_ = PictureStream(format_);
    pictureStream_ = format_->streams[pictureIndex_];
    pictureDecoder_ = OpenDecoder(pictureStream_);
    soundIndex_ = SoundStream(format_, pictureIndex_);
    if (soundIndex_ >= 0) {
      soundStream_ = format_->streams[soundIndex_];
      soundDecoder_ = OpenDecoder(soundStream_);
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i)
      if (static_cast<int>(i) != pictureIndex_ && static_cast<int>(i) != soundIndex_)
        format_->streams[i]->discard = AVDISCARD_ALL;
    const AVRational rate = pictureStream_->avg_frame_rate.num > 0 ? pictureStream_->avg_frame_rate
                                                                   : pictureStream_->r_frame_rate;
    TimelineStreams streams;
    streams.picture = pictureStream_->time_base;
    if (soundStream_) streams.sound = soundStream_->time_base;
    streams.jumps = (format_->iformat->flags & AVFMT_TS_DISCONT) != 0;
    if (rate.num > 0 && rate.den > 0)
      streams.frameDuration = av_rescale_q(1, av_inv_q(rate), pictureStream_->time_base);
    timeline_.emplace(streams);

    PacketPtr packet = NewPacket();
    frame_ = NewFrame();
    for (;;) {
      const int error = av_read_frame(format_, packet.get());
      if (error == AVERROR(EAGAIN)) continue;
      if (error == AVERROR_EOF) break;
      if (error < 0) {
        // A system error (a drive gone, a file cut off by the network) fails the run; a
        // damaged end of a file is its end, as in every player.
        if (error > -0x1000) InputFailure(source_.path_, ErrorText(error));
        Say("Reading " + Quoted(source_.path_) + " stopped early: " + ErrorText(error) + "\n");
        break;
      }
      Continuous(packet.get());
      NoteReached(packet.get());
      if (packet->stream_index == pictureIndex_) {
        NotePicturePacket(packet.get());
        DecodePicture(packet.get());
      } else if (packet->stream_index == soundIndex_) {
        DecodeSound(packet.get());
      }
      av_packet_unref(packet.get());
    }
    CheckComplete();
    DecodePicture(nullptr);
    if (soundDecoder_) DecodeSound(nullptr);
    EndPictures();
    EndSound();
  }

 private:
  CodecPtr OpenDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder) throw std::bad_alloc();
    ClearLibraryReason();
    const int copied = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
    if (copied < 0) InputFailure(source_.path_, LibraryReason(copied));
    decoder->pkt_timebase = stream->time_base;
    decoder->thread_count = 0;  // one per core
    decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    ClearLibraryReason();
    const int error = avcodec_open2(decoder.get(), codec, nullptr);
    if (error < 0) InputFailure(source_.path_, LibraryReason(error));
    return decoder;
  }

  // Keeps timestamps continuous across the jumps that broadcast streams may carry: a jump
  // within one stream moves the clock of all of them.
  void Continuous(AVPacket* packet) {
    const auto index = static_cast<size_t>(packet->stream_index);
    const int64_t shift =
        timeline_->Continuous(index, format_->streams[index]->time_base, packet->dts);
    if (shift == 0) return;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
    if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
  }

  // The stream's timeline includes pictures that decode to nothing (AVI null frames).
  void NotePicturePacket(const AVPacket* packet) {
    if (packet->flags & AV_PKT_FLAG_DISCARD) return;
    timeline_->NotePicturePacket(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts,
                                 packet->duration);
  }

  // Refuses the input before its chains fill a clock that runs far beyond its content.
  void Credible(int64_t place) {
    if (const std::optional<std::string> why = timeline_->Beyond(place))
      InputFailure(source_.path_, *why);
  }

  void Warn(const std::optional<std::string>& warning) {
    if (warning) Warning(source_.path_, *warning);
  }

  // How far the file's picture and sound reach, in seconds on the streams' clock.
  void NoteReached(const AVPacket* packet) {
    if (packet->stream_index != pictureIndex_ && packet->stream_index != soundIndex_) return;
    const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (at == AV_NOPTS_VALUE) return;
    const AVRational base = format_->streams[packet->stream_index]->time_base;
    reached_ = std::max(
        reached_, av_q2d(base) * static_cast<double>(at + std::max<int64_t>(packet->duration, 0)));
  }

  // A file that ends long before the length its container declares is cut off: the
  // output would silently miss the rest. Lengths that are guesses (from the bitrate, or
  // read off the file's end) cannot tell.
  void CheckComplete() {
    if (format_->duration_estimation_method != AVFMT_DURATION_FROM_STREAM) return;
    if (format_->iformat->flags & AVFMT_TS_DISCONT) return;
    // The picture's and the sound's own lengths where the container has them (a subtitle
    // may last longer), else the container's.
    double start = 0, declared = 0;
    bool streamLengths = false;
    for (const AVStream* stream : {pictureStream_, soundStream_}) {
      if (!stream || stream->duration <= 0) continue;
      const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
      const double from = av_q2d(stream->time_base) * static_cast<double>(first);
      start = streamLengths ? std::min(start, from) : from;
      declared = std::max(
          declared, av_q2d(stream->time_base) * static_cast<double>(first + stream->duration));
      streamLengths = true;
    }
    if (!streamLengths) {
      if (format_->duration <= 0) return;
      start = format_->start_time != AV_NOPTS_VALUE
                  ? static_cast<double>(format_->start_time) / AV_TIME_BASE
                  : 0;
      declared = start + static_cast<double>(format_->duration) / AV_TIME_BASE;
    }
    const double length = declared - start;
    const double missing = declared - std::max(reached_, start);
    if (missing <= kMissingSeconds || missing <= kMissingShare * length) return;
    char why[160];
    std::snprintf(why, sizeof why,
                  "it ends after %.1f s of its %.1f s; the file is cut off or damaged",
                  std::max(reached_, start) - start, length);
    InputFailure(source_.path_, why);
  }

  void DecodePicture(const AVPacket* packet) {
    int error = avcodec_send_packet(pictureDecoder_.get(), packet);
    if (error == AVERROR(ENOMEM)) throw std::bad_alloc();
    if (error < 0 && error != AVERROR_EOF) ++decodeErrors_;
    for (;;) {
      error = avcodec_receive_frame(pictureDecoder_.get(), frame_.get());
      if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
      if (error < 0) {
        ++decodeErrors_;
        if (!packet) return;  // a decoder that fails while flushing has nothing more
        continue;
      }
      TakePicture(frame_.get());
    }
  }

  void DecodeSound(const AVPacket* packet) {
    // A damaged piece of sound is left out (the gap is filled); only running out of
    // memory ends the run.
    int error = avcodec_send_packet(soundDecoder_.get(), packet);
    if (error == AVERROR(ENOMEM)) throw std::bad_alloc();
    for (;;) {
      error = avcodec_receive_frame(soundDecoder_.get(), frame_.get());
      if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
      if (error < 0) {
        if (!packet) return;
        continue;
      }
      TakeSound(frame_.get());
    }
  }

  void TakePicture(AVFrame* frame) {
    const int64_t at = frame->best_effort_timestamp;
    if (!timeline_->started()) {
      Warn(timeline_->Begin(at != AV_NOPTS_VALUE ? at : 0));
      while (!heldSound_.empty()) {
        FramePtr held = std::move(heldSound_.front());
        heldSound_.pop_front();
        TakeSound(held.get());
      }
    }
    std::optional<std::string> warning;
    const int64_t relative = timeline_->PlacePicture(at, FrameDuration(frame), warning);
    Warn(warning);
    Credible(relative);

    // A recording that starts progressive may turn interlaced (a camera switched modes, a
    // broadcast changed programmes): from its first interlaced picture on, it is
    // deinterlaced.
    const bool turnsInterlaced = IsInterlaced(frame) && !deinterlacing_;
    if (!pictureGraph_ || frame->width != graphWidth_ || frame->height != graphHeight_ ||
        frame->format != graphFormat_ || turnsInterlaced) {
      if (pictureGraph_) {
        // A new picture size or kind midway (broadcast streams do this): the old chain
        // ends where the new one starts.
        Check(av_buffersrc_close(pictureIn_, relative, AV_BUFFERSRC_FLAG_PUSH));
        DrainPictures();
      }
      BuildPictureGraph(frame);
      if (picturesDelivered_ == 0 && relative > 0) {
        // Sound starts before the first picture: the picture is held from time 0 on.
        FramePtr held(av_frame_clone(frame));
        if (!held) throw std::bad_alloc();
        held->pts = 0;
        Check(av_buffersrc_add_frame_flags(pictureIn_, held.get(), 0));
      }
    }
    frame->pts = relative;
    Check(av_buffersrc_add_frame_flags(pictureIn_, frame, 0));
    DrainPictures();
  }

  void TakeSound(AVFrame* frame) {
    int64_t at = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
    if (!timeline_->started()) {
      // The picture's first timestamp is not known yet: keep the sound until it is. A lead
      // longer than the timeline keeps is cut anyway; only the last seconds are kept.
      timeline_->SoundBeforeStart(at);
      FramePtr held(av_frame_clone(frame));
      if (!held) throw std::bad_alloc();
      heldSound_.push_back(std::move(held));
      heldSamples_ += frame->nb_samples;
      av_frame_unref(frame);
      while (heldSound_.size() > 1 &&
             heldSamples_ - heldSound_.front()->nb_samples >
                 int64_t{kHeldSoundSeconds} * heldSound_.front()->sample_rate) {
        heldSamples_ -= heldSound_.front()->nb_samples;
        heldSound_.pop_front();
      }
      return;
    }
    std::optional<std::string> warning;
    const int64_t duration =
        frame->sample_rate > 0
            ? av_rescale_q(frame->nb_samples, {1, frame->sample_rate}, soundStream_->time_base)
            : 0;
    at = timeline_->PlaceSound(at, duration, warning);
    Warn(warning);
    if (frame->sample_rate > 0) {
      timeline_->NoteSound(static_cast<double>(frame->nb_samples) / frame->sample_rate);
      if (at != AV_NOPTS_VALUE)
        Credible(av_rescale_q(at, soundStream_->time_base, pictureStream_->time_base));
    }
    frame->pts = at;
    if (!soundGraph_ || frame->sample_rate != graphRate_ || frame->format != graphSampleFormat_ ||
        av_channel_layout_compare(&frame->ch_layout, &graphLayout_) != 0) {
      if (soundGraph_) {
        Check(av_buffersrc_close(soundIn_, at, AV_BUFFERSRC_FLAG_PUSH));
        DrainSound();
      }
      BuildSoundGraph(frame);
    }
    Check(av_buffersrc_add_frame_flags(soundIn_, frame, 0));
    DrainSound();
  }

  void BuildPictureGraph(const AVFrame* frame) {
    PictureSource source;
    source.width = frame->width;
    source.height = frame->height;
    AVRational shape =
        av_guess_sample_aspect_ratio(format_, pictureStream_, const_cast<AVFrame*>(frame));
    if (shape.num <= 0 || shape.den <= 0) shape = {1, 1};
    source.pixelAspect = {shape.num, shape.den};
    source.orientation = OrientationFilters(DisplayMatrix(pictureStream_), source.quarterTurn);
    const AVFieldOrder order = pictureStream_->codecpar->field_order;
    if (order == AV_FIELD_TT || order == AV_FIELD_BB || order == AV_FIELD_TB ||
        order == AV_FIELD_BT)
      source.deinterlace =
          IsInterlaced(frame) ? Deinterlace::FlaggedFrames : Deinterlace::AllFrames;
    else if (IsInterlaced(frame) || deinterlacing_)
      source.deinterlace = Deinterlace::FlaggedFrames;
    deinterlacing_ = source.deinterlace != Deinterlace::None;
    const auto pixelFormat = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(pixelFormat);
    source.yuv = described && !(described->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
    source.fullRange = frame->color_range == AVCOL_RANGE_JPEG ||
                       pixelFormat == AV_PIX_FMT_YUVJ420P || pixelFormat == AV_PIX_FMT_YUVJ422P ||
                       pixelFormat == AV_PIX_FMT_YUVJ444P || pixelFormat == AV_PIX_FMT_YUVJ440P ||
                       pixelFormat == AV_PIX_FMT_YUVJ411P;

    const std::string args =
        "video_size=" + std::to_string(frame->width) + "x" + std::to_string(frame->height) +
        ":pix_fmt=" + std::to_string(frame->format) +
        ":time_base=" + RatioText(pictureStream_->time_base) + ":pixel_aspect=" + RatioText(shape);
    const std::string chain = PictureFilters(source, pictureTarget_);
    pictureGraph_ = BuildGraph("buffer", args, "buffersink", chain, pictureIn_, pictureOut_);
    graphWidth_ = frame->width;
    graphHeight_ = frame->height;
    graphFormat_ = frame->format;
  }

  void BuildSoundGraph(const AVFrame* frame) {
    av_channel_layout_uninit(&graphLayout_);
    Need(av_channel_layout_copy(&graphLayout_, &frame->ch_layout));
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      layout = DefaultLayout(frame->ch_layout.nb_channels);
    else
      Need(av_channel_layout_copy(&layout, &frame->ch_layout));
    const AVChannelLayout target = DefaultLayout(soundTarget_.channels);
    const std::string args = "time_base=" + RatioText(soundStream_->time_base) +
                             ":sample_rate=" + std::to_string(frame->sample_rate) + ":sample_fmt=" +
                             av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format)) +
                             ":channel_layout=" + Describe(layout);
    av_channel_layout_uninit(&layout);
    // Resampling and downmixing in floating point, as FFmpeg does by default: its matrix
    // then keeps dialogue in the centre channel at -3 dB instead of scaling everything
    // down to rule out clipping. first_pts=0 puts the sound on the picture's clock
    // (silence before a late start, a cut for an early one); async=1 fills gaps.
    const std::string chain = "aresample=osr=" + std::to_string(soundTarget_.sampleRate) +
                              ":ochl=" + Describe(target) +
                              ":osf=fltp:async=1:first_pts=" + std::to_string(soundDelivered_) +
                              ",aformat=sample_fmts=" + av_get_sample_fmt_name(soundTarget_.format);
    soundGraph_ = BuildGraph("abuffer", args, "abuffersink", chain, soundIn_, soundOut_);
    graphRate_ = frame->sample_rate;
    graphSampleFormat_ = frame->format;
  }

  GraphPtr BuildGraph(const char* sourceName, const std::string& args, const char* sinkName,
                      const std::string& chain, AVFilterContext*& in, AVFilterContext*& out) {
    GraphPtr graph(avfilter_graph_alloc());
    if (!graph) throw std::bad_alloc();
    ClearLibraryReason();
    int error = avfilter_graph_create_filter(&in, avfilter_get_by_name(sourceName), "in",
                                             args.c_str(), nullptr, graph.get());
    if (error >= 0)
      error = avfilter_graph_create_filter(&out, avfilter_get_by_name(sinkName), "out", nullptr,
                                           nullptr, graph.get());
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) error = AVERROR(ENOMEM);
    if (error >= 0) {
      outputs->name = av_strdup("in");
      outputs->filter_ctx = in;
      inputs->name = av_strdup("out");
      inputs->filter_ctx = out;
      error = outputs->name && inputs->name
                  ? avfilter_graph_parse_ptr(graph.get(), chain.c_str(), &inputs, &outputs, nullptr)
                  : AVERROR(ENOMEM);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (error >= 0) error = avfilter_graph_config(graph.get(), nullptr);
    if (error < 0) InputFailure(source_.path_, "cannot convert it (" + LibraryReason(error) + ")");
    return graph;
  }

  // Hands on what a chain has ready; counts pictures, or sound samples.
  void Drain(AVFilterContext* out, MediaKind kind, int64_t& delivered) {
    for (;;) {
      FramePtr frame = NewFrame();
      const int error = av_buffersink_get_frame(out, frame.get());
      if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
      Check(error);
      delivered += kind == MediaKind::Picture ? 1 : frame->nb_samples;
      deliver_(kind, std::move(frame));
    }
  }
  void DrainPictures() { Drain(pictureOut_, MediaKind::Picture, picturesDelivered_); }
  void DrainSound() { Drain(soundOut_, MediaKind::Sound, soundDelivered_); }

  void EndPictures() {
    if (!pictureGraph_) {
      InputFailure(source_.path_,
                   decodeErrors_ > 0 ? "its pictures cannot be decoded" : "it holds no picture");
    }
    int64_t declared = AV_NOPTS_VALUE;
    if (pictureStream_->duration > 0 &&
        format_->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
      declared = (pictureStream_->start_time != AV_NOPTS_VALUE ? pictureStream_->start_time : 0) +
                 pictureStream_->duration;
    const int64_t end = timeline_->PictureEnd(declared);
    Credible(end);
    Check(av_buffersrc_close(pictureIn_, end, AV_BUFFERSRC_FLAG_PUSH));
    DrainPictures();
    if (picturesDelivered_ == 0) InputFailure(source_.path_, "it holds no picture");
  }

  void EndSound() {
    if (!soundGraph_) return;
    // The resampler ends the sound itself; the output cuts or pads it to the pictures.
    Check(av_buffersrc_close(soundIn_, AV_NOPTS_VALUE, AV_BUFFERSRC_FLAG_PUSH));
    DrainSound();
  }

  void Check(int error) {
    if (error < 0) InputFailure(source_.path_, LibraryReason(error));
  }

  Source& source_;
  AVFormatContext* format_;
  const PictureTarget& pictureTarget_;
  const SoundTarget& soundTarget_;
  const Deliver& deliver_;

  int pictureIndex_ = -1;
  int soundIndex_ = -1;
  AVStream* pictureStream_ = nullptr;
  AVStream* soundStream_ = nullptr;
  CodecPtr pictureDecoder_;
  CodecPtr soundDecoder_;
  FramePtr frame_;

  std::optional<Timeline> timeline_;
  double reached_ = 0;  // seconds, the end of the last picture or sound read
  int decodeErrors_ = 0;
  int64_t picturesDelivered_ = 0;

  GraphPtr pictureGraph_;
  AVFilterContext* pictureIn_ = nullptr;
  AVFilterContext* pictureOut_ = nullptr;
  int graphWidth_ = 0;
  int graphHeight_ = 0;
  int graphFormat_ = -1;
  bool deinterlacing_ = false;  // the picture chain has a deinterlacer

  std::deque<FramePtr> heldSound_;
  int64_t heldSamples_ = 0;
  GraphPtr soundGraph_;
  AVFilterContext* soundIn_ = nullptr;
  AVFilterContext* soundOut_ = nullptr;
  int graphRate_ = 0;
  int graphSampleFormat_ = -1;
  AVChannelLayout graphLayout_{};
  int64_t soundDelivered_ = 0;

 public:
  ~Reader() { av_channel_layout_uninit(&graphLayout_); }
};

Source::Source(std::string path) : path_(std::move(path)) {
  Open();
  AVFormatContext* format = format_.get();
  const int picture = PictureStream(format);
  if (picture < 0) throw Failure(kExitInput, Quoted(path_) + " has no video to convert");
  const AVCodecParameters* video = format->streams[picture]->codecpar;
  if (!avcodec_find_decoder(video->codec_id))
    InputFailure(path_,
                 "its video is in a format that cannot be decoded (" + CodecName(video) + ")");
  const int sound = SoundStream(format, picture);
  const AVCodecParameters* audio = sound >= 0 ? format->streams[sound]->codecpar : nullptr;
  if (audio && !avcodec_find_decoder(audio->codec_id))
    InputFailure(path_,
                 "its sound is in a format that cannot be decoded (" + CodecName(audio) + ")");

  width_ = video->width;
  height_ = video->height;
  PictureSource shown;
  shown.width = video->width;
  shown.height = video->height;
  const AVRational pixels = av_guess_sample_aspect_ratio(format, format->streams[picture], nullptr);
  shown.pixelAspect = {pixels.num, pixels.den};
  OrientationFilters(DisplayMatrix(format->streams[picture]), shown.quarterTurn);
  shownAspect_ = ShownAspect(shown);
  if (format->duration > 0) seconds_ = static_cast<double>(format->duration) / AV_TIME_BASE;
  const AVStream* stream = format->streams[picture];
  if (seconds_ <= 0 && stream->duration > 0)
    seconds_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  char line[512];
  std::snprintf(line, sizeof line, "%s: %s, %.3f s, video %s %dx%d %.3f fps", Quoted(path_).c_str(),
                format->iformat->name, seconds_, CodecName(video).c_str(), video->width,
                video->height, av_q2d(stream->avg_frame_rate));
  summary_ = line;
  if (audio) {
    std::snprintf(line, sizeof line, ", sound %s %d Hz %d ch", CodecName(audio).c_str(),
                  audio->sample_rate, audio->ch_layout.nb_channels);
    summary_ += line;
  } else {
    summary_ += ", no sound";
  }
}

Source::~Source() = default;

void Source::Open() {
  AVFormatContext* format = nullptr;
  ClearLibraryReason();
  int error = avformat_open_input(&format, path_.c_str(), nullptr, nullptr);
  if (error < 0) InputFailure(path_, ErrorText(error));
  format_.reset(format);
  // A text file opens as a "teletype" picture; nobody means that by a video.
  if (std::strcmp(format->iformat->name, "tty") == 0)
    InputFailure(path_, ErrorText(AVERROR_INVALIDDATA));
  error = avformat_find_stream_info(format, nullptr);
  if (error < 0) InputFailure(path_, LibraryReason(error));
}

void Source::Close() {
  format_.reset();
}

void Source::Run(const PictureTarget& picture, const SoundTarget& sound, const Deliver& deliver) {
  if (!format_) Open();
  Reader reader(*this, picture, sound, deliver);
  reader.Run();
  Close();
}

}  // namespace vuvide::encoder
