#pragma once
// The output side of a run: the video and audio encoders the command line asks for (or
// the intermediate format of a conversion) and libavformat's muxer for the container the
// output's extension names, writing into an OutputFile.
//
// Pictures and sound of one input after another come in; each input's sound is cut or
// padded with silence to the length of its pictures, so that sound and picture meet at
// every join and the total sound is exactly as long as the total picture.
#include <functional>
#include <memory>
#include <string>

#include "encoder/Arguments.h"
#include "encoder/Libav.h"
#include "encoder/Muxer.h"
#include "encoder/OutputFile.h"
#include "encoder/Picture.h"
#include "encoder/Source.h"
#include "encoder/VideoLanes.h"

namespace vuvide::encoder {

// The picture of a run: the frame size from -vf scale (or the first input's), the frame
// rate from -ofps (MPEG-1/2 video in a program stream: 29.97, NTSC's; otherwise 30), and
// pixels shaped so that the frame shows the aspect the options chose (square without one).
// A conversion has no aspect of its own: its intermediate fills the frame and its pixels
// carry the input's shown aspect, so that the join fits each picture once, into whatever
// shape the output is shown at.
PictureTarget PictureFor(const Request& request, const std::string& container, int sourceWidth,
                         int sourceHeight, Ratio sourceAspect);

class Output {
 public:
  // Opens the encoders and writes the container's header. Throws Failure naming the output.
  // With `encoded`, the pictures come encoded already (EncodedJoin.h): the video stream
  // takes that stream's parameters and its packets go into the file as they are.
  Output(const Request& request, const std::string& container, const PictureTarget& picture,
         OutputFile& file, const AVStream* encoded = nullptr);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // What every source must deliver.
  const SoundTarget& sound() const { return sound_; }
  const PictureTarget& picture() const { return picture_; }
  // One line about the output, for the run's output.
  std::string Summary() const;

  void AddPicture(FramePtr picture);
  // A picture encoded before, its pts and dts counted in frames of the output's rate.
  void AddEncodedPicture(AVPacket* packet);
  void AddSound(FramePtr sound);
  // The current input has ended: its sound is cut or padded to its pictures' length.
  void EndInput();
  // Flushes the encoders and finishes the container. Throws Failure naming the output.
  void Finish();

  // Pictures given, and pictures written into the file.
  int64_t frames() const { return frames_; }
  // The sound's bitrate in kbit/s (0 when the encoder chooses it itself).
  int audioKbps() const;
  int64_t written() const { return written_; }
  double seconds() const;
  int64_t bytes() const;

 private:
  struct Encoder;

  void OpenVideo(const Request& request, const std::string& container);
  void TakeEncodedVideo(const AVStream& encoded, const std::string& container);
  CodecPtr OpenVideoCodec(int threads) const;
  void WriteVideo(AVPacket* packet);
  void OpenAudio(const Request& request, const std::string& container);
  void Release(int64_t samples);
  void EncodeAudio(bool last);
  void Send(Encoder& encoder, const AVFrame* frame);

  std::string path_;
  PictureTarget picture_;
  SoundTarget sound_;
  std::unique_ptr<Muxer> muxer_;
  AVStream* videoStream_ = nullptr;  // the lanes' encoders write into it
  std::unique_ptr<Encoder> audio_;
  std::unique_ptr<VideoLanes> lanes_;
  // What every video encoder is opened with.
  std::string videoName_;
  std::function<void(AVCodecContext*)> videoSettings_;
  AVRational videoTimeBase_{1, 30};
  struct Fifos;
  std::unique_ptr<Fifos> fifos_;
  int64_t frames_ = 0;           // pictures given
  int64_t written_ = 0;          // video packets written
  int64_t samplesReleased_ = 0;  // sound samples handed to the audio encoder
  int64_t samplesEncoded_ = 0;
};

}  // namespace vuvide::encoder
