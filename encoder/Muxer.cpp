/*
 * Connects libavformat's muxer to an OutputFile's descriptor through a custom AVIOContext whose
 * static callbacks write, read and seek it directly, keeping the errno of a failed write for Fail.
 * Once CorrectProgramStream is called, every written byte passes through ProgramStreamFix. What it
 * holds back is written before any seek, and by Flush after the trailer. For MP4 and QuickTime,
 * the faststart pass reads the file again through separate pread contexts that leave the write
 * offset alone.
 */
#include "encoder/Muxer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "encoder/Failure.h"
#include "encoder/Libav.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace vuvide::encoder {
namespace {

// Reads the file being written at positions of its own (pread), so that it never moves
// the place where the muxer writes.
struct ReadBack {
  int fd = -1;
  // Offset of this reader only; the descriptor belongs to the OutputFile and is never closed here.
  int64_t position = 0;
};

int ReadBackRead(void* opaque, uint8_t* data, int size) {
  auto* back = static_cast<ReadBack*>(opaque);
  ssize_t n = 0;
  do n = pread(back->fd, data, static_cast<size_t>(size), back->position);
  while (n < 0 && errno == EINTR);
  if (n < 0) return AVERROR(errno);
  // End of file is returned as AVERROR_EOF, as avio expects, not as 0.
  if (n == 0) return AVERROR_EOF;
  back->position += n;
  return static_cast<int>(n);
}

int64_t ReadBackSeek(void* opaque, int64_t offset, int whence) {
  auto* back = static_cast<ReadBack*>(opaque);
  struct stat info {};
  if (fstat(back->fd, &info) != 0) return AVERROR(errno);
  // The size is taken from fstat on each call, not cached.
  if (whence & AVSEEK_SIZE) return info.st_size;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      back->position = offset;
      break;
    case SEEK_CUR:
      back->position += offset;
      break;
    case SEEK_END:
      back->position = info.st_size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  return back->position;
}

}  // namespace

Muxer::Muxer(const std::string& container, OutputFile& file) : file_(file) {
  ClearLibraryReason();
  const int error = avformat_alloc_output_context2(&context, nullptr, container.c_str(), nullptr);
  if (error < 0 || !context) EncodeFailure(file.path(), LibraryReason(error));
  constexpr int kBuffer = 1 << 18;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
  io_ = avio_alloc_context(buffer, kBuffer, 1, this, Read, Write, Seek);
  if (!buffer || !io_) throw std::bad_alloc();
  context->pb = io_;
  // Tells libavformat that pb is the caller's; the destructor frees it.
  context->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (container == "mp4" || container == "mov") {
    // The index goes to the front once the file is complete: the muxer reads the file
    // again through OpenReadBack while it moves the pictures and sound behind the index.
    context->opaque = this;
    context->io_open = OpenReadBack;
    context->io_close2 = CloseReadBack;
    // The faststart pass reopens the output by this name through io_open; OpenReadBack ignores the
    // name and uses the descriptor.
    context->url = av_strdup(file.path().c_str());
    if (!context->url || av_opt_set(context->priv_data, "movflags", "+faststart", 0) < 0)
      throw std::bad_alloc();
  }
}

int Muxer::OpenReadBack(AVFormatContext* context, AVIOContext** pb, const char*, int flags,
                        AVDictionary**) {
  // Only read-only opens are served; a write open gets EPERM.
  if ((flags & AVIO_FLAG_WRITE) || !(flags & AVIO_FLAG_READ)) return AVERROR(EPERM);
  auto* self = static_cast<Muxer*>(context->opaque);
  constexpr int kBuffer = 1 << 16;
  // nothrow, so running out of memory reaches libavformat as ENOMEM instead of an exception
  // through its C code.
  auto* back = new (std::nothrow) ReadBack{self->file_.fd(), 0};
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
  *pb = back && buffer
            ? avio_alloc_context(buffer, kBuffer, 0, back, ReadBackRead, nullptr, ReadBackSeek)
            : nullptr;
  if (*pb) return 0;
  av_free(buffer);
  delete back;
  return AVERROR(ENOMEM);
}

int Muxer::CloseReadBack(AVFormatContext*, AVIOContext* pb) {
  delete static_cast<ReadBack*>(pb->opaque);
  av_freep(&pb->buffer);
  avio_context_free(&pb);
  return 0;
}

Muxer::~Muxer() {
  // avio may have replaced the buffer it was given, so the current one is freed.
  if (io_) av_freep(&io_->buffer);
  avio_context_free(&io_);
  avformat_free_context(context);
}

void Muxer::Fail(int error) {
  // A write's errno, set by WriteAll, takes precedence over libavformat's reason.
  OutputFailure(file_.path(), writeError_ ? std::strerror(writeError_) : LibraryReason(error));
}

void Muxer::CorrectProgramStream() {
  fix_ = std::make_unique<ProgramStreamFix>();
}

void Muxer::AddAudioFrame(size_t size) {
  if (fix_) fix_->AddAudioFrame(size);
}

void Muxer::Flush() {
  if (!fix_) return;
  std::string rest;
  fix_->Finish(rest);
  if (!WriteAll(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()))
    Fail(AVERROR(writeError_));
}

int64_t Muxer::bytes() const {
  struct stat info {};
  if (finished && fstat(file_.fd(), &info) == 0) return info.st_size;
  return io_ ? avio_tell(io_) : 0;
}

bool Muxer::WriteAll(const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(file_.fd(), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 is reported as ENOSPC.
      writeError_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

int Muxer::Write(void* opaque, uint8_t* data, int size) {
  auto* self = static_cast<Muxer*>(opaque);
  bool written = false;
  if (self->fix_) {
    std::string ready;
    // Feed may hold bytes back, so ready can be shorter than size or empty; size is still returned
    // because all of it was taken.
    self->fix_->Feed(data, static_cast<size_t>(size), ready);
    written = self->WriteAll(reinterpret_cast<const uint8_t*>(ready.data()), ready.size());
  } else {
    written = self->WriteAll(data, static_cast<size_t>(size));
  }
  return written ? size : AVERROR(self->writeError_);
}

int Muxer::Read(void* opaque, uint8_t* data, int size) {
  auto* self = static_cast<Muxer*>(opaque);
  const ssize_t n = read(self->file_.fd(), data, static_cast<size_t>(size));
  if (n < 0) return AVERROR(errno);
  return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

int64_t Muxer::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<Muxer*>(opaque);
  if (whence & AVSEEK_SIZE) {
    struct stat info {};
    return fstat(self->file_.fd(), &info) == 0 ? info.st_size : AVERROR(errno);
  }
  if (self->fix_) {
    // Nothing held back may land at another place.
    std::string rest;
    self->fix_->Finish(rest);
    if (!self->WriteAll(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()))
      return AVERROR(self->writeError_);
  }
  // avio's whence values are the SEEK_* constants, so only the AVSEEK_FORCE hint is masked off
  // before lseek.
  const off_t at = lseek(self->file_.fd(), offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

}  // namespace vuvide::encoder
