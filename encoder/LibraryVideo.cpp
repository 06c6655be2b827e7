/*
 * Configures the external-library video encoders from a request: a bitrate, then each of the
 * request's options through libavcodec's option system, turning an unknown name or a refused value
 * into an EncodeFailure. It also chooses H.265's stream tag for MP4, QuickTime and AVI.
 */
#include "encoder/LibraryVideo.h"

#include <algorithm>

#include "encoder/Failure.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace vuvide::encoder {
namespace {

// MEncoder's default bitrate, for a line that chooses neither a bitrate nor a quality.
constexpr int64_t kDefaultBitrate = 800'000;

bool ChoosesQuality(const Request& request) {
  return std::any_of(
      request.videoOptions.begin(), request.videoOptions.end(),
      [](const auto& option) { return option.first == "crf" || option.first == "qp"; });
}

}  // namespace

bool IsLibraryVideo(std::string_view codec) {
  return codec == "libx264" || codec == "libx265" || codec == "libvpx-vp9" || codec == "libsvtav1";
}

void SetLibraryVideo(AVCodecContext* context, const Request& request, std::string_view output) {
  // An explicit bitrate always wins; otherwise crf= or qp= gives 0, and a line with neither gets
  // 800000.
  context->bit_rate = request.videoBitrate.value_or(ChoosesQuality(request) ? 0 : kDefaultBitrate);
  for (const auto& [key, value] : request.videoOptions) {
    // AV_OPT_SEARCH_CHILDREN reaches the encoder's private options, where settings such as crf and
    // preset live.
    const int error = av_opt_set(context, key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
    if (error == AVERROR_OPTION_NOT_FOUND)
      EncodeFailure(output, "video codec " + std::string(context->codec->name) + " has no option " +
                                Quoted(key));
    if (error < 0)
      EncodeFailure(output, "video codec " + std::string(context->codec->name) + " refuses " + key +
                                "=" + value + ": " + ErrorText(error));
  }
}

void TagForPlayers(AVStream* stream, std::string_view container) {
  // Only H.265 is retagged; every other codec and container keeps the muxer's choice.
  if (stream->codecpar->codec_id == AV_CODEC_ID_HEVC && (container == "mp4" || container == "mov"))
    stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
  // FFmpeg 5.1's AVI writer knows no code for H.265 and would store it as raw pictures.
  if (stream->codecpar->codec_id == AV_CODEC_ID_HEVC && container == "avi")
    stream->codecpar->codec_tag = MKTAG('H', 'E', 'V', 'C');
}

}  // namespace vuvide::encoder
