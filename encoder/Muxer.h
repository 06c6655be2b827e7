#pragma once
// libavformat writing into an OutputFile's descriptor: the container's muxer, with a
// write error that names the system's reason ("No space left on device") and the program
// streams' audio timestamps corrected on their way out (see ProgramStream.h). MP4 and
// QuickTime files get their index at the front, so that they play while they load.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "encoder/OutputFile.h"
#include "encoder/ProgramStream.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace vuvide::encoder {

class Muxer {
 public:
  // Opens libavformat's muxer for the container. Throws Failure naming the file.
  Muxer(const std::string& container, OutputFile& file);
  ~Muxer();
  Muxer(const Muxer&) = delete;
  Muxer& operator=(const Muxer&) = delete;

  // A failed write names the system's reason; otherwise libavformat's.
  [[noreturn]] void Fail(int error);

  // Corrects the program streams' audio timestamps on their way out.
  void CorrectProgramStream();
  void AddAudioFrame(size_t size);
  // Writes what the correction held back, after the trailer.
  void Flush();

  // Bytes written so far; the whole file once the trailer is written.
  int64_t bytes() const;

  bool finished = false;

  AVFormatContext* context = nullptr;

 private:
  bool WriteAll(const uint8_t* data, size_t size);
  static int Write(void* opaque, uint8_t* data, int size);
  static int Read(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  // The second look at the file that moving the index to the front takes.
  static int OpenReadBack(AVFormatContext* context, AVIOContext** pb, const char* url, int flags,
                          AVDictionary** options);
  static int CloseReadBack(AVFormatContext* context, AVIOContext* pb);

  OutputFile& file_;
  AVIOContext* io_ = nullptr;
  int writeError_ = 0;
  std::unique_ptr<ProgramStreamFix> fix_;
};

}  // namespace vuvide::encoder
