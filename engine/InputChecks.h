#pragma once
// What the job checks of its inputs, as plain functions: that each is still a plain file
// it can read when the job starts (a pipe put in a file's place would hold the encoder up
// for ever), that a file changed since it was added is probed again, and that each input's
// conversion holds as much of it as the probe promised (a file cut after it was added is
// no success).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vuvide {

struct JobInput;

// A file's size and modification time, to tell whether it changed since it was probed.
struct FileStamp {
  long long size = -1;
  long long modifiedNs = -1;
  bool operator==(const FileStamp&) const = default;
};

// The file's stamp now; the default (unknown) stamp when it cannot be looked at.
FileStamp StampOf(const std::string& path);

// Probes a file's play time in seconds; throws with the reason when it cannot.
using LengthProbe = std::function<double(const std::string& path)>;

// Why the input cannot be joined as it is now (it went away, cannot be read, or is no
// plain file), in words that follow its quoted name; empty when it can. A file whose
// stamp differs from the one taken when it was added is probed again with probe, and
// input.lengthSeconds becomes the longer of the two lengths.
std::string InputProblemAtStart(JobInput& input, const LengthProbe& probe);

// The seconds of a conversion, as the encoder's last line tells them ("Wrote "x": 33.000 s,
// ..."); nothing when the line says no such thing.
std::optional<double> WrittenSeconds(std::string_view lastLine);

// Why a conversion of `written` seconds falls short of an input that was probed at
// `probed` seconds: by more than a second and by more than 5 %. Empty when it does not.
std::string ShortfallProblem(double probed, double written);

}  // namespace vuvide
