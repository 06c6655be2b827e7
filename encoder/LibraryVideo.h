#pragma once
// Today's video encoders: H.264 (x264), H.265 (x265), VP9 (libvpx) and AV1 (SVT-AV1). Each
// threads, looks ahead and reorders pictures on its own, so a run gives it one encoder with
// its own threads, B-frames as it chooses and its rate control over the whole output.
#include <string>
#include <string_view>

#include "encoder/Arguments.h"
#include "encoder/Libav.h"

namespace vuvide::encoder {

// libx264, libx265, libvpx-vp9 and libsvtav1.
bool IsLibraryVideo(std::string_view codec);

// What the request gives such an encoder: the bitrate, or none when one of its own
// options chooses a constant quality (crf=, qp=), then its own options by libavcodec's
// names. An option it does not know, or a value it refuses, fails naming the output.
void SetLibraryVideo(AVCodecContext* context, const Request& request, std::string_view output);

// The stream tag players look for: H.265 in MP4 and QuickTime as 'hvc1' (parameter sets in
// the header only), which Apple's players require; other streams keep the muxer's own.
void TagForPlayers(AVStream* stream, std::string_view container);

}  // namespace vuvide::encoder
