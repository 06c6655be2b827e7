#pragma once
// Pictures encoded once. For today's codecs (H.264, H.265, VP9, AV1) the conversion can
// encode each input's pictures straight into the output's codec, size and rate; it signs
// its AVI with those settings. A join whose every input carries the signature of its own
// settings copies the pictures' packets into the output unchanged and encodes only the
// sound: the pictures are encoded once, so the job takes about as long as one encode and
// loses nothing to a second one. Any input without that signature (another profile's
// conversion, a file of other origin) makes the join encode as usual.
//
// AVI keeps no presentation times: pictures that an encoder reordered (H.264's and
// H.265's B-frames) get theirs back from the order the codec's own headers give them.
#include <string>

#include "encoder/Arguments.h"

namespace vuvide::encoder {

// The metadata key of the signature in an AVI (its INFO chunk's comment).
inline constexpr const char* kSignatureKey = "comment";

// The video settings of a request as one line: codec, options, bitrate, size, rate, shape.
std::string VideoSignature(const Request& request);

// Whether a run writes (into an AVI) pictures encoded for a later join to copy.
bool SignsIntermediate(const Request& request, const std::string& container);

// Whether every input of a join holds pictures encoded with exactly its video settings.
bool EncodedAlike(const Request& request);

// Carries out such a join. Throws Failure naming the file concerned.
void JoinEncoded(const Request& request, const std::string& container);

}  // namespace vuvide::encoder
