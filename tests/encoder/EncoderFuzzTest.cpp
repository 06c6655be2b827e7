// asapi.dll on damaged copies of tiny clips, made at test time from a fixed seed, each run
// with a time limit. Whatever the damage: no crash, no endless run, and exit 0 only with a
// sane output (no longer than the clip's real content allows, decoding cleanly); a refusal
// names the file and leaves nothing under the output's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/encoder/ClipKit.h"
#include "tests/support/Clips.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

// Far more than a conversion of a one-second clip takes on any machine: a run that is
// still going is endless.
constexpr int kTimeLimitSeconds = 60;
// The longest output a damaged one-second clip may give: the clip, a sound lead of up to
// 10 s and a pause of up to a minute that its timestamps may claim.
constexpr double kLongestOutput = 75;
constexpr int kCopiesPerClip = 10;

using Bytes = std::vector<char>;

Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An AVI whose picture stream's header says each frame lasts about a year (one flipped
// bit's worth of damage to its time scale): its length claims billions of seconds.
Bytes StretchedFrames(Bytes avi) {
  const char* header = "strh";
  const auto at = std::search(avi.begin(), avi.end(), header, header + 4);
  if (at == avi.end()) throw std::runtime_error("no stream header");
  // fccType, handler, flags, priority, language, initial frames, then the scale.
  avi[static_cast<size_t>(at - avi.begin()) + 8 + 20 + 3] ^= 0x40;
  return avi;
}

struct Damaged {
  std::string name;
  Bytes bytes;
};

std::vector<Damaged> DamagedCopies(const std::string& dir) {
  const std::vector<std::pair<std::string, std::string>> clips = {
      {"tiny.avi", "-c:v mpeg4 -q:v 5 -c:a libmp3lame -b:a 64k"},
      {"tiny.mp4", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
  };
  std::mt19937 random(20240611);
  std::vector<Damaged> copies;
  for (const auto& [name, codecs] : clips) {
    ClipSpec spec;
    spec.seconds = 1;
    spec.width = 160;
    spec.height = 120;
    spec.fps = 30;
    spec.extraArgs = codecs;
    const Bytes clean = Read(MakeClip(dir + name, spec));
    for (int i = 0; i < kCopiesPerClip; ++i) {
      Bytes bytes = clean;
      // Half the copies are hit in the headers, where lengths and rates are declared.
      const size_t span = i % 2 == 0 ? std::min<size_t>(bytes.size(), 2048) : bytes.size();
      const size_t at = std::uniform_int_distribution<size_t>(0, span - 1)(random);
      if (i % 4 == 3) {
        // A run of garbage, as a bad sector leaves.
        for (size_t k = at; k < std::min(at + 16, bytes.size()); ++k)
          bytes[k] = static_cast<char>(random());
      } else {
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
      }
      copies.push_back({std::to_string(i) + "-" + name, std::move(bytes)});
    }
    if (name == "tiny.avi") copies.push_back({"stretched.avi", StretchedFrames(clean)});
  }
  return copies;
}

TEST(EncoderFuzz, DamagedInputsEndInTimeWithASaneOutputOrAReasonNamingThem) {
  const std::string dir =
      (fs::temp_directory_path() / ("vuvide-encoder-fuzz-" + std::to_string(getpid()))).string() +
      "/";
  fs::create_directories(dir);
  for (const Damaged& copy : DamagedCopies(dir)) {
    SCOPED_TRACE(copy.name);
    const std::string input = dir + copy.name;
    const std::string output = dir + "out.avi";
    Write(input, copy.bytes);
    fs::remove(output);
    std::string command = "timeout " + std::to_string(kTimeLimitSeconds) + " " +
                          ShellQuote(BuiltAppDir() + "/asapi.dll");
    for (const std::string& arg : ConversionArgs(input, output, "160:120"))
      command += " " + ShellQuote(arg);
    std::string log;
    const int status = RunCommandStatus(command + " </dev/null 2>&1", &log);
    const std::string tail = log.substr(log.size() > 600 ? log.size() - 600 : 0);
    ASSERT_TRUE(status != 126 && status != 127) << "asapi.dll did not start\n" << tail;
    ASSERT_NE(status, 124) << "still running after " << kTimeLimitSeconds << " s\n" << tail;
    ASSERT_LT(status, 128) << "crashed\n" << tail;
    if (status == 0) {
      EXPECT_LE(Duration(output), kLongestOutput) << tail;
      EXPECT_EQ(DecodeErrors(output), "");
    } else {
      EXPECT_NE(log.find(copy.name), std::string::npos) << "the reason names the file\n" << tail;
      EXPECT_FALSE(fs::exists(output)) << "nothing under the output's name";
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vuvide::test
