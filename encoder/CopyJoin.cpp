#include "encoder/CopyJoin.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "encoder/Failure.h"
#include "encoder/Libav.h"
#include "encoder/Muxer.h"
#include "encoder/OutputFile.h"
#include "encoder/Progress.h"
#include "tasks/StreamProbe.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
}

namespace vuvide::encoder {
namespace {

constexpr AVRational kMicroseconds{1, AV_TIME_BASE};
constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
// A status line at most this often, in seconds of output.
constexpr double kStatusStep = 0.25;

std::string Extension(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return ext;
}

bool HasChapters(const std::string& container) {
  return container == "mp4" || container == "mov" || container == "matroska" || container == "webm";
}

// The codec tag of a copied stream: the input's where the output's container knows it
// for this codec (or keeps no table), otherwise the container's own.
unsigned CopiedTag(const AVOutputFormat* muxer, const AVCodecParameters* codec) {
  unsigned tag = 0;
  if (!muxer->codec_tag || av_codec_get_id(muxer->codec_tag, codec->codec_tag) == codec->codec_id ||
      !av_codec_get_tag2(muxer->codec_tag, codec->codec_id, &tag))
    return codec->codec_tag;
  return 0;
}

AVStream* CopyStream(AVFormatContext* output, const AVStream* input, const std::string& path) {
  AVStream* stream = avformat_new_stream(output, nullptr);
  if (!stream) throw std::bad_alloc();
  if (avcodec_parameters_copy(stream->codecpar, input->codecpar) < 0) throw std::bad_alloc();
  stream->codecpar->codec_tag = CopiedTag(output->oformat, input->codecpar);
  stream->time_base = input->time_base;
  stream->sample_aspect_ratio = input->codecpar->sample_aspect_ratio;
  stream->avg_frame_rate = input->avg_frame_rate;
  stream->r_frame_rate = input->r_frame_rate;
  stream->disposition = input->disposition;
  av_dict_copy(&stream->metadata, input->metadata, 0);
  // The rotation and the other facts a player needs go along.
  for (int i = 0; i < input->nb_side_data; ++i) {
    const AVPacketSideData& side = input->side_data[i];
    uint8_t* data = av_stream_new_side_data(stream, side.type, side.size);
    if (!data) EncodeFailure(path, "its stream facts cannot be copied");
    std::copy(side.data, side.data + side.size, data);
  }
  return stream;
}

// One packet of sound waiting until the picture is known to reach its time.
struct HeldSound {
  PacketPtr packet;
  int64_t at = 0;  // its start, in microseconds of the input
};

class CopyWriter {
 public:
  CopyWriter(const Request& request, std::string container)
      : request_(request), container_(std::move(container)) {}

  ~CopyWriter() {
    muxer_.reset();  // before the file it writes into
    file_.reset();
  }

  void Run() {
    double total = 0;
    for (const std::string& input : request_.inputs) total += CheckedLength(input);
    const std::string mismatch = FirstMismatch(facts_);
    if (!mismatch.empty())
      throw Failure(kExitInput,
                    "Cannot make " + Quoted(request_.output) + ": " + CopyRefusal(mismatch));

    for (size_t i = 0; i < request_.inputs.size(); ++i) {
      InputPtr input = OpenInput(request_.inputs[i]);
      if (i == 0) OpenOutput(*input);
      Copy(request_.inputs[i], *input, total);
      starts_.push_back(clipStart_);
      clipStart_ = nextStart_;
    }
    Finish();
  }

 private:
  // Describes the input (and keeps its facts); returns its length in seconds.
  double CheckedLength(const std::string& path) {
    InputPtr input = OpenInput(path);
    facts_.push_back(FactsOf(path, input.get()));
    Say(Quoted(path) + ": " + FactsLine(facts_.back()) + "\n");
    return input->duration > 0 ? static_cast<double>(input->duration) / AV_TIME_BASE : 0;
  }

  static std::string FactsLine(const InputFacts& facts) {
    std::string line = facts.fileType;
    if (facts.picture)
      line += ", " + facts.picture->codec + " " + std::to_string(facts.picture->width) + "x" +
              std::to_string(facts.picture->height) + " at " + facts.picture->frameRate;
    if (facts.sound)
      line += ", " + facts.sound->codec + " " + std::to_string(facts.sound->sampleRate) + " Hz " +
              std::to_string(facts.sound->channels) + " channels";
    return line;
  }

  void OpenOutput(const AVFormatContext& first) {
    const KeptStreams kept = KeptStreamsOf(&first);
    // MPEG-1 video goes into a plain program stream, MPEG-2 into a DVD's.
    if (container_ == "vob" &&
        first.streams[kept.picture]->codecpar->codec_id == AV_CODEC_ID_MPEG1VIDEO)
      container_ = "mpeg";
    file_ = std::make_unique<OutputFile>(request_.output);
    muxer_ = std::make_unique<Muxer>(container_, *file_);
    AVFormatContext* output = muxer_->context;
    picture_ = CopyStream(output, first.streams[kept.picture], request_.inputs.front());
    if (kept.sound >= 0)
      sound_ = CopyStream(output, first.streams[kept.sound], request_.inputs.front());

    AVDictionary* options = nullptr;
    const std::string ext = Extension(request_.output);
    // Blu-ray and camcorder transport streams carry a time code before every packet.
    if (ext == "m2ts" || ext == "mts") av_dict_set(&options, "mpegts_m2ts_mode", "1", 0);
    ClearLibraryReason();
    const int error = avformat_write_header(output, &options);
    av_dict_free(&options);
    if (error < 0) muxer_->Fail(error);
    Say("Copying into " + Quoted(request_.output) + " (" + container_ + "), no re-encoding\n");
  }

  void Copy(const std::string& path, AVFormatContext& input, double total) {
    const KeptStreams kept = KeptStreamsOf(&input);
    const AVStream* picture = input.streams[kept.picture];
    const AVStream* sound = kept.sound >= 0 ? input.streams[kept.sound] : nullptr;
    // The clip's own time where its picture starts.
    int64_t origin = 0;
    if (picture->start_time != AV_NOPTS_VALUE)
      origin = av_rescale_q(picture->start_time, picture->time_base, kMicroseconds);
    else if (input.start_time != AV_NOPTS_VALUE)
      origin = input.start_time;
    offset_ = clipStart_ - origin;
    pictureEnd_ = kNone;
    lastPictureDts_ = kNone;
    held_.clear();
    const AVRational rate =
        picture->avg_frame_rate.num > 0 ? picture->avg_frame_rate : picture->r_frame_rate;
    const int64_t frame = rate.num > 0 ? av_rescale_q(1, av_inv_q(rate), kMicroseconds) : 0;
    if (!progress_) progress_ = std::make_unique<Progress>(total, 0);

    PacketPtr packet = NewPacket();
    for (;;) {
      ClearLibraryReason();
      const int error = av_read_frame(&input, packet.get());
      if (error == AVERROR_EOF) break;
      if (error < 0) InputFailure(path, LibraryReason(error));
      const int index = packet->stream_index;
      if (index == kept.picture) {
        WritePicture(path, *picture, *packet, frame);
        ReleaseSound(path, *sound, false);
      } else if (sound && index == kept.sound) {
        HoldSound(*sound, std::move(packet), origin);
        packet = NewPacket();
      }
      av_packet_unref(packet.get());
    }
    if (pictureEnd_ == kNone) InputFailure(path, "it holds no picture to copy");
    if (sound) ReleaseSound(path, *sound, true);
    nextStart_ = pictureEnd_ + offset_;
  }

  static int64_t Microseconds(int64_t value, const AVStream& stream) {
    return av_rescale_q(value, stream.time_base, kMicroseconds);
  }

  static int64_t At(const AVPacket& packet) {
    return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
  }

  void WritePicture(const std::string& path, const AVStream& stream, AVPacket& packet,
                    int64_t frame) {
    if (At(packet) == AV_NOPTS_VALUE) InputFailure(path, "a picture has no time");
    const int64_t start = Microseconds(At(packet), stream);
    const int64_t length = packet.duration > 0 ? Microseconds(packet.duration, stream) : frame;
    // Some readers (Matroska's) give no decoding time to the first pictures: it follows
    // from the codec's reordering delay before the first one and from the picture's
    // length after it, as the muxer needs one in order.
    if (packet.dts == AV_NOPTS_VALUE && packet.pts != AV_NOPTS_VALUE) {
      const int64_t ticks = packet.duration > 0
                                ? packet.duration
                                : av_rescale_q(frame, kMicroseconds, stream.time_base);
      packet.dts = lastPictureDts_ == kNone
                       ? packet.pts - stream.codecpar->video_delay * ticks
                       : std::min(packet.pts, lastPictureDts_ + std::max<int64_t>(ticks, 1));
    }
    if (packet.dts != AV_NOPTS_VALUE) lastPictureDts_ = packet.dts;
    pictureEnd_ = std::max(pictureEnd_, start + length);
    position_ = std::max(position_, static_cast<double>(start + offset_) / AV_TIME_BASE);
    Write(path, stream, *picture_, packet);
    ++pictures_;
    if (position_ >= shown_ + kStatusStep) {
      shown_ = position_;
      progress_->Update(position_, pictures_, muxer_->bytes());
      if (!PipeOpen()) throw Failure(kExitOutput, "Nobody reads the progress any more");
    }
  }

  void HoldSound(const AVStream& stream, PacketPtr packet, int64_t origin) {
    if (At(*packet) == AV_NOPTS_VALUE) return;  // no place of its own: left out
    const int64_t at = Microseconds(At(*packet), stream);
    const int64_t length = packet->duration > 0 ? Microseconds(packet->duration, stream) : 0;
    if (at + length <= origin) return;  // over before the picture starts
    held_.push_back({std::move(packet), at});
  }

  // Writes the held sound that starts before the picture's end so far; at the clip's end
  // the rest, which lies beyond its picture, is left out.
  void ReleaseSound(const std::string& path, const AVStream& stream, bool last) {
    while (!held_.empty() && held_.front().at < pictureEnd_) {
      AVPacket& packet = *held_.front().packet;
      const int64_t dts = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
      const int64_t out = OutputTime(dts, stream, *sound_);
      // Where a clip's sound overlaps the one before it, the overlap is left out.
      if (lastSoundDts_ == kNone || out > lastSoundDts_) {
        Write(path, stream, *sound_, packet);
        lastSoundDts_ = out;
      }
      held_.pop_front();
    }
    if (last) held_.clear();
  }

  // A time of the input's stream on the output's time line.
  int64_t OutputTime(int64_t value, const AVStream& from, const AVStream& to) const {
    return av_rescale_q(value + av_rescale_q(offset_, kMicroseconds, from.time_base),
                        from.time_base, to.time_base);
  }

  // Moves the packet onto the output's time line and writes it.
  void Write(const std::string& path, const AVStream& from, AVStream& to, AVPacket& packet) {
    if (packet.pts != AV_NOPTS_VALUE) packet.pts = OutputTime(packet.pts, from, to);
    if (packet.dts != AV_NOPTS_VALUE) packet.dts = OutputTime(packet.dts, from, to);
    if (packet.duration > 0)
      packet.duration = av_rescale_q(packet.duration, from.time_base, to.time_base);
    packet.stream_index = to.index;
    packet.pos = -1;
    ClearLibraryReason();
    const int error = av_interleaved_write_frame(muxer_->context, &packet);
    if (error < 0) {
      if (error == AVERROR(EINVAL)) InputFailure(path, LibraryReason(error));
      muxer_->Fail(error);
    }
  }

  void AddChapters() {
    AVFormatContext* output = muxer_->context;
    const size_t count = request_.inputs.size();
    output->chapters =
        static_cast<AVChapter**>(av_calloc(count, sizeof(AVChapter*)));  // freed with it
    if (!output->chapters) throw std::bad_alloc();
    for (size_t i = 0; i < count; ++i) {
      auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
      if (!chapter) throw std::bad_alloc();
      output->chapters[output->nb_chapters++] = chapter;
      chapter->id = static_cast<int64_t>(i) + 1;
      chapter->time_base = kMicroseconds;
      chapter->start = starts_[i];
      chapter->end = i + 1 < count ? starts_[i + 1] : clipStart_;
      const std::string name =
          std::filesystem::path(request_.inputs[i]).filename().replace_extension().string();
      av_dict_set(&chapter->metadata, "title", name.c_str(), 0);
    }
  }

  void Finish() {
    // Chapters given after the header are written with the trailer, where their times
    // are known.
    if (HasChapters(container_)) AddChapters();
    ClearLibraryReason();
    const int error = av_write_trailer(muxer_->context);
    if (error < 0) muxer_->Fail(error);
    muxer_->finished = true;
    progress_->Update(position_, pictures_, muxer_->bytes());
    const int64_t bytes = muxer_->bytes();
    file_->Commit();
    SayWritten(request_.output, static_cast<double>(clipStart_) / AV_TIME_BASE, pictures_, bytes);
  }

  const Request& request_;
  std::string container_;
  std::vector<InputFacts> facts_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<Muxer> muxer_;
  AVStream* picture_ = nullptr;
  AVStream* sound_ = nullptr;
  std::unique_ptr<Progress> progress_;
  std::vector<int64_t> starts_;  // each input's start in the output, microseconds
  int64_t clipStart_ = 0;        // where the current input starts in the output
  int64_t nextStart_ = 0;
  int64_t offset_ = 0;              // from the input's time to the output's, microseconds
  int64_t pictureEnd_ = 0;          // the end of the input's picture so far, its own time
  int64_t lastPictureDts_ = kNone;  // in the input's picture time base
  std::deque<HeldSound> held_;
  int64_t lastSoundDts_ = kNone;
  int64_t pictures_ = 0;
  double position_ = 0;
  double shown_ = -kStatusStep;
};

}  // namespace

std::string CopyContainerFor(std::string_view outputPath) {
  const std::string ext = Extension(outputPath);
  if (ext == "mp4" || ext == "m4v") return "mp4";
  if (ext == "mov") return "mov";
  if (ext == "3gp") return "3gp";
  if (ext == "mkv") return "matroska";
  if (ext == "webm") return "webm";
  if (ext == "ts" || ext == "m2ts" || ext == "mts") return "mpegts";
  if (ext == "avi") return "avi";
  if (ext == "mpg" || ext == "mpeg" || ext == "vob") return "vob";
  if (ext == "flv") return "flv";
  return {};
}

void CopyJoin(const Request& request) {
  const std::string container = CopyContainerFor(request.output);
  if (container.empty())
    throw Failure(kExitCommandLine, "Cannot make " + Quoted(request.output) +
                                        ": a copy is written as .mp4, .m4v, .mov, .3gp, .mkv, "
                                        ".webm, .ts, .m2ts, .mts, .avi, .mpg, .mpeg, .vob or .flv");
  CopyWriter(request, container).Run();
}

}  // namespace vuvide::encoder
