#include "encoder/Output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "encoder/Disc.h"
#include "encoder/EncodedJoin.h"
#include "encoder/Failure.h"
#include "encoder/LibraryVideo.h"
#include "encoder/Muxer.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace vuvide::encoder {
namespace {

// The intermediate video: lossless H.264 by x264 at its fastest preset, so that the final
// encode sees exactly what the source showed. MPEG-4 Part 2 at quantiser 2, used before,
// lost 0.025 of SSIM on grainy 720p camera pictures before the final encode began (x264 at
// quantiser 8 still 0.005); lossless x264 encoded as fast as either there, for about twice
// MPEG-4's disk space (bench_encoder_intermediate). No B-frames: AVI stores no reordering.
constexpr const char* kIntermediateVideo = "libx264";
constexpr const char* kIntermediatePreset = "ultrafast";
constexpr int kIntermediateQuantiser = 0;  // lossless
constexpr int kIntermediateGop = 300;
// The intermediate sound: 16-bit PCM at 48 kHz, cut and joined to the sample, with no
// encoder delay or padding to undo and nothing lost before the final encode.
constexpr const char* kIntermediateAudio = "pcm_s16le";
constexpr int kIntermediateRate = 48000;
constexpr int kIntermediateChannels = 2;
// Pixel shapes as two numbers of at most 255, as H.264's and MPEG-4's headers store them.
constexpr int kIntermediatePixelTerms = 255;

// Video lanes: at most this many, each holding at most its share of this much picture
// memory, so chunks (and the distance between key pictures) are 15 to 250 frames long:
// about 5 s at 640x480, 0.7 s at 1920x1080 with two lanes.
constexpr int kMostLanes = 4;
constexpr int64_t kLaneMemory = int64_t{128} << 20;
constexpr int64_t kShortestChunk = 15;
constexpr int64_t kLongestChunk = 250;

// MEncoder's defaults for what the options leave open.
constexpr int64_t kDefaultVideoBitrate = 800'000;
constexpr int64_t kDefaultAudioBitrate = 224'000;
constexpr int kDefaultGop = 250;
// Key pictures at most this far apart, so that players seek and start playing quickly.
constexpr double kKeyPictureSeconds = 2.0;

bool IsMpegVideo(const std::string& codec) {
  return codec == "mpeg1video" || codec == "mpeg2video";
}

bool IsProgramStream(const std::string& container) {
  return container == "mpeg" || container == "vob";
}

int Threads() {
  return static_cast<int>(std::max(1u, std::min(std::thread::hardware_concurrency(), 16u)));
}

}  // namespace

PictureTarget PictureFor(const Request& request, const std::string& container, int sourceWidth,
                         int sourceHeight, Ratio sourceAspect) {
  PictureTarget target;
  target.width = request.width.value_or(sourceWidth / 2 * 2);
  target.height = request.height.value_or(sourceHeight / 2 * 2);
  target.colour = ColourForSize(target.width, target.height);
  if (request.frameRate)
    target.frameRate = *request.frameRate;
  else if (IsMpegVideo(request.videoCodec) && IsProgramStream(container))
    target.frameRate = ProgramStreamFrameRate(target.height);
  std::optional<Ratio> shown = request.aspect;
  if (!shown)
    shown = DiscShape(DiscFor(container, request.videoCodec, target.width, target.height),
                      sourceAspect);
  if (!shown && request.intermediate() && sourceAspect.num > 0 && sourceAspect.den > 0)
    shown = sourceAspect;
  if (shown) {
    AVRational shape{};
    av_reduce(&shape.num, &shape.den, shown->num * target.height, shown->den * target.width,
              request.intermediate() ? kIntermediatePixelTerms : 1 << 20);
    target.pixelAspect = {shape.num, shape.den};
  }
  return target;
}

struct Output::Encoder {
  CodecPtr codec;
  AVStream* stream = nullptr;
  PacketPtr packet = NewPacket();
};

struct Output::Fifos {
  AVAudioFifo* pending = nullptr;  // the current input's sound, not yet released
  AVAudioFifo* ready = nullptr;    // released, waiting for a whole encoder frame
  int frameSize = 1024;
  ~Fifos() {
    if (pending) av_audio_fifo_free(pending);
    if (ready) av_audio_fifo_free(ready);
  }
};

Output::Output(const Request& request, const std::string& container, const PictureTarget& picture,
               OutputFile& file, const AVStream* encoded)
    : path_(file.path()), picture_(picture) {
  const Disc disc = DiscFor(container, request.videoCodec, picture.width, picture.height);
  muxer_ = std::make_unique<Muxer>(DiscMuxer(disc, container), file);
  if (encoded)
    TakeEncodedVideo(*encoded, container);
  else
    OpenVideo(request, container);
  OpenAudio(request, container);
  // A conversion that encodes the pictures once for the output signs its file with the
  // settings, so that the join can tell they are final.
  if (SignsIntermediate(request, container))
    av_dict_set(&muxer_->context->metadata, kSignatureKey, VideoSignature(request).c_str(), 0);

  if (IsProgramStream(container)) {
    // As FFmpeg's own tool does: the demux-decode delay its program-stream timing assumes.
    muxer_->context->max_delay = 700'000;
    if (disc != Disc::None) {
      const DiscSettings settings = SettingsFor(disc, picture.frameRate, 0);
      muxer_->context->packet_size = static_cast<unsigned>(settings.packetSize);
      av_opt_set_int(muxer_->context->priv_data, "muxrate", settings.muxRate, 0);
      av_opt_set_int(muxer_->context->priv_data, "preload", settings.preload, 0);
    }
    const AVCodecID audio = audio_->codec->codec_id;
    if (audio == AV_CODEC_ID_AC3 || audio == AV_CODEC_ID_MP2 || audio == AV_CODEC_ID_MP3)
      muxer_->CorrectProgramStream();
  }
  ClearLibraryReason();
  const int error = avformat_write_header(muxer_->context, nullptr);
  if (error < 0) muxer_->Fail(error);
}

Output::~Output() = default;

void Output::OpenVideo(const Request& request, const std::string& container) {
  videoName_ = request.intermediate() ? kIntermediateVideo : request.videoCodec;
  const AVCodec* codec = avcodec_find_encoder_by_name(videoName_.c_str());
  if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
    throw Failure(kExitCommandLine, "Cannot encode " + Quoted(path_) +
                                        ": no video codec is called " + Quoted(videoName_));
  const PictureTarget picture = picture_;
  const bool globalHeader = muxer_->context->oformat->flags & AVFMT_GLOBALHEADER;
  const bool intermediate = request.intermediate();
  const int64_t bitrate = request.videoBitrate.value_or(kDefaultVideoBitrate);
  const int decision = request.macroblockDecision;
  const bool programStream = IsProgramStream(container);
  const std::string name = videoName_;
  const DiscSettings disc =
      SettingsFor(DiscFor(container, request.videoCodec, picture.width, picture.height),
                  picture.frameRate, bitrate);
  const bool library = !intermediate && IsLibraryVideo(name);
  videoSettings_ = [=, path = path_](AVCodecContext* c) {
    c->width = picture.width;
    c->height = picture.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = {static_cast<int>(picture.frameRate.den),
                    static_cast<int>(picture.frameRate.num)};
    c->framerate = {static_cast<int>(picture.frameRate.num),
                    static_cast<int>(picture.frameRate.den)};
    c->sample_aspect_ratio = {static_cast<int>(picture.pixelAspect.num),
                              static_cast<int>(picture.pixelAspect.den)};
    c->color_range = AVCOL_RANGE_MPEG;
    c->color_primaries = picture.colour.primaries;
    c->color_trc = picture.colour.transfer;
    c->colorspace = picture.colour.matrix;
    if (library) {
      SetLibraryVideo(c, request, path);
      // A key picture at least every two seconds: players seek and streams start there.
      c->gop_size = std::max(1, static_cast<int>(kKeyPictureSeconds * picture.frameRate.value()));
      // The codec's headers go with the stream's parameters, also in an AVI whose pictures
      // a join copies into a container that needs them there (MP4, Matroska).
      c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      return;
    }
    c->max_b_frames = 0;
    if (intermediate) {
      av_opt_set(c->priv_data, "preset", kIntermediatePreset, 0);
      av_opt_set_int(c->priv_data, "qp", kIntermediateQuantiser, 0);
      c->gop_size = kIntermediateGop;
    } else {
      c->bit_rate = bitrate;
      c->mb_decision = decision;
      c->gop_size =
          std::min(kDefaultGop, static_cast<int>(kKeyPictureSeconds * picture.frameRate.value()));
      if (IsMpegVideo(name)) {
        // What DVD and Video CD players expect: a key picture at least every 18 frames.
        c->gop_size = disc.gop > 0 ? disc.gop : 15;
        if (programStream) c->max_b_frames = 2;
        if (name == "mpeg2video" && c->bit_rate <= 9'800'000) {
          c->rc_max_rate = 9'800'000;
          c->rc_buffer_size = 1'835'008;
        }
        if (disc.maxRate > 0 && c->bit_rate <= disc.maxRate) {
          c->rc_max_rate = disc.maxRate;
          c->rc_min_rate = disc.minRate;
          c->rc_buffer_size = disc.bufferBits;
        }
      }
    }
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  };

  // The first encoder checks the settings and gives the stream its parameters; the lanes
  // open their own with the same settings. Today's encoders run in one lane, which takes
  // this first encoder over: SVT-AV1 cannot be closed before it has seen the end.
  // They choose their own number of threads, as FFmpeg's own tool lets them.
  auto first = std::make_shared<CodecPtr>(OpenVideoCodec(library ? 0 : 1));
  const AVCodecContext* c = first->get();
  videoStream_ = avformat_new_stream(muxer_->context, nullptr);
  if (!videoStream_) throw std::bad_alloc();
  Need(avcodec_parameters_from_context(videoStream_->codecpar, c));
  videoStream_->time_base = c->time_base;
  videoStream_->avg_frame_rate = c->framerate;
  videoStream_->sample_aspect_ratio = c->sample_aspect_ratio;
  TagForPlayers(videoStream_, container);

  const int cores = Threads();
  const int lanes = VideoLanes::CanSplit(c) && !library ? std::min(cores, kMostLanes) : 1;
  const int64_t frameBytes = int64_t{picture_.width} * picture_.height * 3 / 2;
  const int chunk = static_cast<int>(
      std::clamp<int64_t>(kLaneMemory / lanes / frameBytes, kShortestChunk, kLongestChunk));
  const int threadsPerLane = lanes > 1 ? 1 : cores;
  videoTimeBase_ = c->time_base;
  if (!library) first->reset();
  lanes_ = std::make_unique<VideoLanes>(
      [this, threadsPerLane, first] {
        return *first ? std::move(*first) : OpenVideoCodec(threadsPerLane);
      },
      lanes, chunk);
}

void Output::TakeEncodedVideo(const AVStream& encoded, const std::string& container) {
  videoName_ = avcodec_get_name(encoded.codecpar->codec_id);
  videoStream_ = avformat_new_stream(muxer_->context, nullptr);
  if (!videoStream_) throw std::bad_alloc();
  Need(avcodec_parameters_copy(videoStream_->codecpar, encoded.codecpar));
  videoStream_->codecpar->codec_tag = 0;  // the output container's own
  videoTimeBase_ = {static_cast<int>(picture_.frameRate.den),
                    static_cast<int>(picture_.frameRate.num)};
  videoStream_->time_base = videoTimeBase_;
  videoStream_->avg_frame_rate = av_inv_q(videoTimeBase_);
  // As the conversion encoded them (AVI itself keeps neither).
  AVCodecParameters* video = videoStream_->codecpar;
  video->sample_aspect_ratio = {static_cast<int>(picture_.pixelAspect.num),
                                static_cast<int>(picture_.pixelAspect.den)};
  videoStream_->sample_aspect_ratio = video->sample_aspect_ratio;
  video->color_range = AVCOL_RANGE_MPEG;
  video->color_primaries = picture_.colour.primaries;
  video->color_trc = picture_.colour.transfer;
  video->color_space = picture_.colour.matrix;
  TagForPlayers(videoStream_, container);
}

CodecPtr Output::OpenVideoCodec(int threads) const {
  const AVCodec* codec = avcodec_find_encoder_by_name(videoName_.c_str());
  CodecPtr context(avcodec_alloc_context3(codec));
  if (!context) throw std::bad_alloc();
  videoSettings_(context.get());
  context->thread_count = threads;
  context->thread_type = FF_THREAD_SLICE | FF_THREAD_FRAME;
  ClearLibraryReason();
  const int error = avcodec_open2(context.get(), codec, nullptr);
  if (error < 0) EncodeFailure(path_, "video codec " + videoName_ + ": " + LibraryReason(error));
  return context;
}

void Output::OpenAudio(const Request& request, const std::string& container) {
  std::string name;
  if (request.intermediate())
    name = kIntermediateAudio;
  else if (request.audioEncoder == AudioEncoder::Mp3Lame)
    name = "libmp3lame";
  else if (request.audioEncoder == AudioEncoder::Pcm)
    name = IsProgramStream(container) ? "pcm_s16be" : "pcm_s16le";
  else
    name = request.audioCodec;
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (!codec || codec->type != AVMEDIA_TYPE_AUDIO)
    throw Failure(kExitCommandLine,
                  "Cannot encode " + Quoted(path_) + ": no audio codec is called " + Quoted(name));

  int rate = request.intermediate() ? kIntermediateRate : request.sampleRate.value_or(48000);
  int channels = request.intermediate() ? kIntermediateChannels : request.channels.value_or(2);
  if (const int* supported = SupportedSampleRates(codec)) {
    std::string rates;
    bool found = false;
    for (const int* r = supported; *r; ++r) {
      found = found || *r == rate;
      rates += (rates.empty() ? "" : ", ") + std::to_string(*r);
    }
    if (!found)
      EncodeFailure(path_, "audio codec " + name + " takes the sample rates " + rates +
                               " Hz, not " + std::to_string(rate));
  }
  AVChannelLayout layout = DefaultLayout(channels);
  if (const AVChannelLayout* layouts = SupportedLayouts(codec)) {
    bool found = false;
    for (const AVChannelLayout* l = layouts; l->nb_channels; ++l)
      found = found || av_channel_layout_compare(l, &layout) == 0;
    if (!found)
      EncodeFailure(
          path_, "audio codec " + name + " cannot write " + std::to_string(channels) + " channels");
  }

  audio_ = std::make_unique<Encoder>();
  audio_->codec.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = audio_->codec.get();
  c->sample_rate = rate;
  Need(av_channel_layout_copy(&c->ch_layout, &layout));
  const AVSampleFormat* formats = SupportedSampleFormats(codec);
  c->sample_fmt = formats ? formats[0] : AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = formats; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_FLTP) c->sample_fmt = *f;
  c->time_base = {1, rate};
  if (request.intermediate() || request.audioEncoder == AudioEncoder::Pcm) {
    // nothing to choose
  } else if (request.audioEncoder == AudioEncoder::Mp3Lame) {
    if (request.lame.mode == LameMode::Vbr) {
      c->flags |= AV_CODEC_FLAG_QSCALE;
      c->global_quality = FF_QP2LAMBDA * request.lame.quality;
    } else {
      c->bit_rate = int64_t{request.lame.bitrateK} * 1000;
      if (request.lame.mode == LameMode::Abr && av_opt_set_int(c->priv_data, "abr", 1, 0) < 0)
        EncodeFailure(path_, "audio codec " + name + " has no average bitrate mode");
    }
  } else {
    c->bit_rate = request.audioBitrate.value_or(kDefaultAudioBitrate);
  }
  if (muxer_->context->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ClearLibraryReason();
  const int error = avcodec_open2(c, codec, nullptr);
  if (error < 0) EncodeFailure(path_, "audio codec " + name + ": " + LibraryReason(error));
  audio_->stream = avformat_new_stream(muxer_->context, nullptr);
  if (!audio_->stream) throw std::bad_alloc();
  Need(avcodec_parameters_from_context(audio_->stream->codecpar, c));
  audio_->stream->time_base = c->time_base;

  sound_ = {rate, channels, c->sample_fmt};
  fifos_ = std::make_unique<Fifos>();
  fifos_->frameSize = c->frame_size > 0 ? c->frame_size : 1024;
  fifos_->pending = av_audio_fifo_alloc(c->sample_fmt, channels, fifos_->frameSize * 4);
  fifos_->ready = av_audio_fifo_alloc(c->sample_fmt, channels, fifos_->frameSize * 4);
  if (!fifos_->pending || !fifos_->ready) throw std::bad_alloc();
}

std::string Output::Summary() const {
  const AVCodecParameters* v = videoStream_->codecpar;
  const AVCodecContext* a = audio_->codec.get();
  char line[512];
  std::snprintf(line, sizeof line,
                "Writing %s: %s, video %s %dx%d %.3f fps %d/%d pixels, sound %s %d Hz %d ch",
                Quoted(path_).c_str(), muxer_->context->oformat->name, videoName_.c_str(), v->width,
                v->height, picture_.frameRate.value(), v->sample_aspect_ratio.num,
                v->sample_aspect_ratio.den, a->codec->name, a->sample_rate,
                a->ch_layout.nb_channels);
  return line;
}

int Output::audioKbps() const {
  const AVCodecContext* a = audio_->codec.get();
  if (a->bit_rate > 0) return static_cast<int>(a->bit_rate / 1000);
  return static_cast<int>(int64_t{a->sample_rate} * a->ch_layout.nb_channels *
                          av_get_bits_per_sample(a->codec_id) / 1000);
}

double Output::seconds() const {
  return static_cast<double>(written_) / picture_.frameRate.value();
}

int64_t Output::bytes() const {
  return muxer_->bytes();
}

void Output::Send(Encoder& encoder, const AVFrame* frame) {
  AVCodecContext* c = encoder.codec.get();
  ClearLibraryReason();
  int error = avcodec_send_frame(c, frame);
  if (error < 0 && error != AVERROR_EOF)
    EncodeFailure(path_, std::string(c->codec->name) + ": " + LibraryReason(error));
  AVPacket* packet = encoder.packet.get();
  for (;;) {
    error = avcodec_receive_packet(c, packet);
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
    if (error < 0) EncodeFailure(path_, std::string(c->codec->name) + ": " + LibraryReason(error));
    av_packet_rescale_ts(packet, c->time_base, encoder.stream->time_base);
    packet->stream_index = encoder.stream->index;
    if (&encoder == audio_.get()) muxer_->AddAudioFrame(static_cast<size_t>(packet->size));
    error = av_interleaved_write_frame(muxer_->context, packet);
    if (error < 0) muxer_->Fail(error);
  }
}

// A sound FIFO moved fewer samples than asked: it could not grow (its only failure).
static void Move(int moved, int wanted) {
  if (moved < wanted) throw std::bad_alloc();
}

// The sound sample that belongs with the start of picture `frames` of the joined output.
static int64_t SampleAt(int64_t frames, const PictureTarget& picture, int rate) {
  return av_rescale(frames * picture.frameRate.den, rate, picture.frameRate.num);
}

void Output::AddPicture(FramePtr picture) {
  picture->pts = frames_++;
  picture->pict_type = AV_PICTURE_TYPE_NONE;
  try {
    lanes_->Add(std::move(picture));
    lanes_->Drain([this](AVPacket* packet) { WriteVideo(packet); });
  } catch (const Failure&) {
    throw;
  } catch (const std::runtime_error& error) {
    EncodeFailure(path_, videoName_ + ": " + error.what());
  }
  Release(SampleAt(frames_, picture_, sound_.sampleRate));
}

void Output::AddEncodedPicture(AVPacket* packet) {
  ++frames_;
  WriteVideo(packet);
  Release(SampleAt(frames_, picture_, sound_.sampleRate));
}

void Output::WriteVideo(AVPacket* packet) {
  av_packet_rescale_ts(packet, videoTimeBase_, videoStream_->time_base);
  packet->stream_index = videoStream_->index;
  ++written_;
  const int error = av_interleaved_write_frame(muxer_->context, packet);
  if (error < 0) muxer_->Fail(error);
}

void Output::AddSound(FramePtr sound) {
  Move(av_audio_fifo_write(fifos_->pending, reinterpret_cast<void**>(sound->extended_data),
                           sound->nb_samples),
       sound->nb_samples);
  Release(SampleAt(frames_, picture_, sound_.sampleRate));
}

// Moves the current input's sound, up to the sample `until` of the output, to the encoder.
void Output::Release(int64_t until) {
  const int64_t wanted =
      std::min<int64_t>(until - samplesReleased_, av_audio_fifo_size(fifos_->pending));
  if (wanted <= 0) return;
  FramePtr block = NewFrame();
  block->nb_samples = static_cast<int>(wanted);
  block->format = sound_.format;
  Need(av_channel_layout_copy(&block->ch_layout, &audio_->codec->ch_layout));
  Need(av_frame_get_buffer(block.get(), 0));
  Move(av_audio_fifo_read(fifos_->pending, reinterpret_cast<void**>(block->extended_data),
                          block->nb_samples),
       block->nb_samples);
  Move(av_audio_fifo_write(fifos_->ready, reinterpret_cast<void**>(block->extended_data),
                           block->nb_samples),
       block->nb_samples);
  samplesReleased_ += wanted;
  EncodeAudio(false);
}

void Output::EndInput() {
  const int64_t until = SampleAt(frames_, picture_, sound_.sampleRate);
  const int64_t missing = until - samplesReleased_ - av_audio_fifo_size(fifos_->pending);
  if (missing > 0) {
    // Sound shorter than the pictures (or none at all): silence up to their end.
    FramePtr silence = NewFrame();
    silence->nb_samples = static_cast<int>(missing);
    silence->format = sound_.format;
    Need(av_channel_layout_copy(&silence->ch_layout, &audio_->codec->ch_layout));
    Need(av_frame_get_buffer(silence.get(), 0));
    Need(av_samples_set_silence(silence->extended_data, 0, silence->nb_samples, sound_.channels,
                                sound_.format));
    Move(av_audio_fifo_write(fifos_->pending, reinterpret_cast<void**>(silence->extended_data),
                             silence->nb_samples),
         silence->nb_samples);
  }
  Release(until);
  // Sound longer than the pictures ends with them.
  av_audio_fifo_reset(fifos_->pending);
}

void Output::EncodeAudio(bool last) {
  const int size = fifos_->frameSize;
  while (av_audio_fifo_size(fifos_->ready) >= size ||
         (last && av_audio_fifo_size(fifos_->ready) > 0)) {
    FramePtr block = NewFrame();
    block->nb_samples = std::min(size, av_audio_fifo_size(fifos_->ready));
    block->format = sound_.format;
    block->sample_rate = sound_.sampleRate;
    Need(av_channel_layout_copy(&block->ch_layout, &audio_->codec->ch_layout));
    Need(av_frame_get_buffer(block.get(), 0));
    Move(av_audio_fifo_read(fifos_->ready, reinterpret_cast<void**>(block->extended_data),
                            block->nb_samples),
         block->nb_samples);
    block->pts = samplesEncoded_;
    samplesEncoded_ += block->nb_samples;
    Send(*audio_, block.get());
  }
}

void Output::Finish() {
  EncodeAudio(true);
  Send(*audio_, nullptr);
  try {
    if (lanes_) lanes_->Finish([this](AVPacket* packet) { WriteVideo(packet); });
  } catch (const Failure&) {
    throw;
  } catch (const std::runtime_error& error) {
    EncodeFailure(path_, videoName_ + ": " + error.what());
  }
  ClearLibraryReason();
  int error = av_write_trailer(muxer_->context);
  if (error < 0) muxer_->Fail(error);
  avio_flush(muxer_->context->pb);
  error = muxer_->context->pb->error;
  if (error < 0) muxer_->Fail(error);
  muxer_->Flush();
  muxer_->finished = true;
}

}  // namespace vuvide::encoder
