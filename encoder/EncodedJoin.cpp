/*
 * Joins inputs whose pictures were already encoded with the request's own video settings. Each
 * encoded picture packet is passed on unchanged, while the sound is decoded and converted for the
 * output. Run reads every input twice. The first pass records, for each picture in file order, its
 * place in presentation order, plus the largest reordering delay over all inputs. The second pass
 * opens the output on the first input, then feeds each input's pictures with times counted in
 * pictures from base_, and its sound through a SoundReader. EncodedAlike decides whether a request
 * may take this path by matching the signature in an AVI's metadata against VideoSignature.
 */
#include "encoder/EncodedJoin.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "encoder/Failure.h"
#include "encoder/Libav.h"
#include "encoder/LibraryVideo.h"
#include "encoder/Output.h"
#include "encoder/OutputFile.h"
#include "encoder/Progress.h"

extern "C" {
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
}

namespace vuvide::encoder {
namespace {

// Deleter for unique_ptr, so the parser is closed on every exit, a thrown failure included.
struct ParserFree {
  void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
// swr_free takes the pointer's address and nulls it, so the deleter frees through its own copy of
// the pointer.
struct ResamplerFree {
  void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};

// Renders an unset value as "-", so the signature line keeps the same shape whether or not the
// option was given.
std::string Optional(const std::optional<int64_t>& value) {
  return value ? std::to_string(*value) : "-";
}

std::string Optional(const std::optional<int>& value) {
  return value ? std::to_string(*value) : "-";
}

std::string Optional(const std::optional<Ratio>& value) {
  return value ? std::to_string(value->num) + "/" + std::to_string(value->den) : "-";
}

// The picture stream of an input, or a failure naming it.
int PictureStream(AVFormatContext& input, const std::string& path) {
  // Both passes choose the picture stream through this, so the places counted in the first pass
  // line up with the packets of the second.
  const int index = av_find_best_stream(&input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) InputFailure(path, "it holds no picture");
  return index;
}

// Where each picture of an input comes in presentation order, by its place in the file.
struct PresentationOrder {
  // Indexed by a picture's position among the picture packets in the file; holds its position in
  // presentation order, counted from 0 within this input.
  std::vector<int64_t> place;
  int64_t delay = 0;  // how many pictures the furthest reordered one moved back
};

// Reads the order from the codec's own headers: H.264's and H.265's picture order counts,
// which start again at each instantaneous refresh. Codecs that do not reorder (VP9 and AV1
// hide their extra pictures inside the shown ones) keep the file's order.
PresentationOrder ReadPresentationOrder(const std::string& path) {
  InputPtr input = OpenInput(path);
  const int video = PictureStream(*input, path);
  const AVCodecParameters* parameters = input->streams[video]->codecpar;
  std::unique_ptr<AVCodecParserContext, ParserFree> parser;
  CodecPtr context;
  // Only these two codecs get a parser. For any other, run stays empty, endRun changes nothing,
  // and each place stays equal to its file position.
  if (parameters->codec_id == AV_CODEC_ID_H264 || parameters->codec_id == AV_CODEC_ID_HEVC) {
    parser.reset(av_parser_init(parameters->codec_id));
    context.reset(avcodec_alloc_context3(nullptr));
    if (!parser || !context) throw std::bad_alloc();
    Need(avcodec_parameters_to_context(context.get(), parameters));
    // Each packet is taken as one whole picture, so the parser reports a picture number for every
    // packet instead of buffering across packets.
    parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  }

  PresentationOrder order;
  struct Counted {
    int count;
    int64_t at;
  };
  std::vector<Counted> run;  // the pictures since the last refresh
  int64_t runStart = 0;
  // Sorts the run by picture number and gives its pictures consecutive places from runStart;
  // stable_sort keeps file order for equal numbers. Example: a run stored with numbers 0, 4, 2 at
  // file positions 0, 1, 2 gets places 0, 2, 1.
  const auto endRun = [&] {
    std::stable_sort(run.begin(), run.end(),
                     [](const Counted& a, const Counted& b) { return a.count < b.count; });
    for (size_t i = 0; i < run.size(); ++i)
      order.place[static_cast<size_t>(run[i].at)] = runStart + static_cast<int64_t>(i);
    runStart += static_cast<int64_t>(run.size());
    run.clear();
  };

  PacketPtr packet = NewPacket();
  for (;;) {
    ClearLibraryReason();
    const int error = av_read_frame(input.get(), packet.get());
    if (error == AVERROR_EOF) break;
    if (error < 0) InputFailure(path, LibraryReason(error));
    if (packet->stream_index == video) {
      const auto at = static_cast<int64_t>(order.place.size());
      order.place.push_back(at);
      if (parser) {
        uint8_t* data = nullptr;
        int size = 0;
        av_parser_parse2(parser.get(), context.get(), &data, &size, packet->data, packet->size,
                         AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        const int count = parser->output_picture_number;
        // A run ends only at a key packet whose number is not above some number already in the
        // run, that is, where the numbering started again. A key picture that continues the rising
        // numbers stays in the same run.
        const bool refresh = (packet->flags & AV_PKT_FLAG_KEY) && !run.empty() &&
                             std::any_of(run.begin(), run.end(),
                                         [count](const Counted& c) { return c.count >= count; });
        if (refresh) endRun();
        run.push_back({count, at});
      }
    }
    av_packet_unref(packet.get());
  }
  // Closes the last run, which no later key picture ended.
  endRun();
  // delay is the most that any picture is shown earlier than it is stored. For places 0, 2, 1 the
  // differences are 0, -1, 1, so delay is 1; it stays 0 when file order is already presentation
  // order.
  for (size_t i = 0; i < order.place.size(); ++i)
    order.delay = std::max(order.delay, static_cast<int64_t>(i) - order.place[i]);
  if (order.place.empty()) InputFailure(path, "it holds no picture");
  return order;
}

// The sound of an input, decoded and brought to the output's rate, channels and format.
class SoundReader {
 public:
  // Throws through InputFailure when no decoder exists for the codec or it cannot be opened.
  SoundReader(const AVStream& stream, const SoundTarget& target, const std::string& path)
      : target_(target), path_(path) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) InputFailure(path, "its sound cannot be decoded");
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_) throw std::bad_alloc();
    Need(avcodec_parameters_to_context(decoder_.get(), stream.codecpar));
    // An AVI's PCM names only its number of channels; the resampler wants them placed.
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      const int channels = decoder_->ch_layout.nb_channels;
      av_channel_layout_uninit(&decoder_->ch_layout);
      decoder_->ch_layout = DefaultLayout(channels);
    }
    ClearLibraryReason();
    int error = avcodec_open2(decoder_.get(), codec, nullptr);
    if (error < 0) InputFailure(path, LibraryReason(error));
  }

  // Decodes a packet (nullptr: the end) and hands on what comes out.
  void Add(const AVPacket* packet, Output& output) {
    ClearLibraryReason();
    // A null packet starts draining the decoder; AVERROR_EOF from sending is tolerated, so sending
    // after the end does not fail.
    int error = avcodec_send_packet(decoder_.get(), packet);
    if (error < 0 && error != AVERROR_EOF) InputFailure(path_, LibraryReason(error));
    FramePtr frame = NewFrame();
    for (;;) {
      error = avcodec_receive_frame(decoder_.get(), frame.get());
      if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) break;
      if (error < 0) InputFailure(path_, LibraryReason(error));
      Convert(frame.get(), output);
      av_frame_unref(frame.get());
    }
    // Once the decoder is drained, a null frame makes the resampler give up the samples it still
    // holds.
    if (!packet) Convert(nullptr, output);
  }

 private:
  void Convert(const AVFrame* in, Output& output) {
    FramePtr out = NewFrame();
    out->ch_layout = DefaultLayout(target_.channels);
    out->format = target_.format;
    out->sample_rate = target_.sampleRate;
    // Created lazily, so it is configured from a real decoded frame's layout, format and rate
    // rather than from the stream's parameters.
    if (!resampler_) {
      if (!in) return;  // no sound at all
      // Set up from the first decoded sound, which names its layout as the decoder sees it.
      resampler_.reset(swr_alloc());
      if (!resampler_) throw std::bad_alloc();
      int error = swr_config_frame(resampler_.get(), out.get(), in);
      if (error >= 0) error = swr_init(resampler_.get());
      if (error < 0) InputFailure(path_, LibraryReason(error));
    }
    const int error = swr_convert_frame(resampler_.get(), out.get(), in);
    if (error < 0) InputFailure(path_, LibraryReason(error));
    // The resampler may return no samples for a frame while it buffers; such empty frames are not
    // passed on.
    if (out->nb_samples > 0) output.AddSound(std::move(out));
  }

  SoundTarget target_;
  std::string path_;
  CodecPtr decoder_;
  std::unique_ptr<SwrContext, ResamplerFree> resampler_;
};

// Drives both passes over all inputs and owns the output file, the Output writing into it and the
// progress display. base_ carries the picture count across inputs, so each input starts after the
// one before.
class EncodedJoiner {
 public:
  EncodedJoiner(const Request& request, std::string container)
      : request_(request), container_(std::move(container)) {}

  ~EncodedJoiner() {
    output_.reset();  // before the file it writes into
    file_.reset();
  }

  void Run() {
    double total = 0;
    int64_t delay = 0;
    for (const std::string& input : request_.inputs) {
      orders_.push_back(ReadPresentationOrder(input));
      delay = std::max(delay, orders_.back().delay);
      // Expected seconds for the progress display: picture count divided by the requested frame
      // rate, e.g. 750 pictures at 25/1 give 30.
      total += static_cast<double>(orders_.back().place.size()) / request_.frameRate->value();
    }
    // The second pass must come after the first, since every input's Copy uses the shared delay,
    // the maximum over all inputs.
    for (size_t i = 0; i < request_.inputs.size(); ++i) {
      InputPtr input = OpenInput(request_.inputs[i]);
      // The output's picture settings come from the first input's frame size alone.
      if (i == 0) Open(*input, total);
      Copy(request_.inputs[i], *input, orders_[i], delay);
    }
    output_->Finish();
    progress_->Update(output_->seconds(), output_->written(), output_->bytes());
    const int64_t bytes = output_->bytes();
    file_->Commit();
    SayWritten(request_.output, output_->seconds(), output_->frames(), bytes);
  }

 private:
  void Open(AVFormatContext& first, double total) {
    const AVStream& video = *first.streams[PictureStream(first, request_.inputs.front())];
    const int width = video.codecpar->width, height = video.codecpar->height;
    const PictureTarget picture = PictureFor(request_, container_, width, height, {width, height});
    file_ = std::make_unique<OutputFile>(request_.output);
    output_ = std::make_unique<Output>(request_, container_, picture, *file_, &video);
    Say(output_->Summary() + ", pictures encoded in the conversion, copied\n");
    progress_ = std::make_unique<Progress>(total, output_->audioKbps());
  }

  void Copy(const std::string& path, AVFormatContext& input, const PresentationOrder& order,
            int64_t delay) {
    const int video = PictureStream(input, path);
    const int audio = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    std::unique_ptr<SoundReader> sound;
    if (audio >= 0)
      sound = std::make_unique<SoundReader>(*input.streams[audio], output_->sound(), path);
    PacketPtr packet = NewPacket();
    size_t pictures = 0;
    for (;;) {
      ClearLibraryReason();
      const int error = av_read_frame(&input, packet.get());
      if (error == AVERROR_EOF) break;
      if (error < 0) InputFailure(path, LibraryReason(error));
      if (packet->stream_index == video) {
        // The same pictures as the first reading found; a file that changed meanwhile fails.
        if (pictures >= order.place.size()) InputFailure(path, "it changed during the join");
        // Presentation time counted in pictures: for places 0, 2, 1 and base_ 100, the pts are
        // 100, 102, 101.
        packet->pts = base_ + order.place[pictures];
        // Decoding times rise by one per packet in file order, moved back by the common delay so
        // that none exceeds its pts. With delay 1, the dts are 99, 100, 101 against pts 100, 102,
        // 101.
        packet->dts = base_ + static_cast<int64_t>(pictures) - delay;
        packet->duration = 1;
        packet->pos = -1;
        ++pictures;
        output_->AddEncodedPicture(packet.get());
        progress_->Update(output_->seconds(), output_->written(), output_->bytes());
        if (!PipeOpen()) throw Failure(kExitOutput, "Nobody reads the progress any more");
      } else if (sound && packet->stream_index == audio) {
        sound->Add(packet.get(), *output_);
      }
      av_packet_unref(packet.get());
    }
    // Fewer pictures than the first pass counted also means the file changed, so this fails too.
    if (pictures != order.place.size()) InputFailure(path, "it changed during the join");
    // Flushes the decoder and resampler before EndInput, so this input's last sound is handed to
    // the output before the next input starts.
    if (sound) sound->Add(nullptr, *output_);
    output_->EndInput();
    base_ += static_cast<int64_t>(pictures);
  }

  const Request& request_;
  std::string container_;
  std::vector<PresentationOrder> orders_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<Output> output_;
  std::unique_ptr<Progress> progress_;
  int64_t base_ = 0;  // pictures of the inputs before the current one
};

}  // namespace

// The line compared with the signature stored in an input's metadata. It holds the codec, each
// video option, the bitrate, macroblock decision, aspect, size and rate, with "-" for unset
// values, so inputs made with any different setting do not match.
std::string VideoSignature(const Request& request) {
  std::string line = "vuvide pictures: " + request.videoCodec;
  for (const auto& [key, value] : request.videoOptions) line += " " + key + "=" + value;
  line += " bitrate=" + Optional(request.videoBitrate) +
          " mbd=" + std::to_string(request.macroblockDecision) +
          " aspect=" + Optional(request.aspect) + " size=" + Optional(request.width) + "x" +
          Optional(request.height) + " rate=" + Optional(request.frameRate);
  return line;
}

// True for an AVI output made with a library video codec at a set frame rate, outside intermediate
// mode: the outputs whose signature EncodedAlike can later match.
bool SignsIntermediate(const Request& request, const std::string& container) {
  return container == "avi" && !request.intermediate() && request.frameRate &&
         IsLibraryVideo(request.videoCodec);
}

bool EncodedAlike(const Request& request) {
  if (request.intermediate() || request.copy || !request.frameRate ||
      !IsLibraryVideo(request.videoCodec))
    return false;
  const std::string signature = VideoSignature(request);
  // Every input must open, be read by libavformat's AVI demuxer and carry exactly this signature.
  // An input that cannot be opened makes the answer false rather than a failure. With no inputs,
  // std::all_of gives true.
  return std::all_of(request.inputs.begin(), request.inputs.end(), [&](const std::string& path) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return false;
    const InputPtr input(opened);
    const AVDictionaryEntry* entry = av_dict_get(input->metadata, kSignatureKey, nullptr, 0);
    return std::string_view(input->iformat->name) == "avi" && entry && signature == entry->value;
  });
}

void JoinEncoded(const Request& request, const std::string& container) {
  EncodedJoiner(request, container).Run();
}

}  // namespace vuvide::encoder
