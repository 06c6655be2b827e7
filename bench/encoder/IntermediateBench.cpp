// How to run: build the project, then
//   build/bench/encoder/bench_encoder_intermediate [seconds]
// (VUVIDE_APPDIR may name another program folder). The intermediate file a conversion
// writes, at 640x360, 1280x720 and 1920x1080, from a detailed moving source with some
// camera grain: megabytes per minute, SSIM against the source, conversion and decoding
// speed, next to other formats the conversion could have written (made with ffmpeg from
// the same source, for comparison). The source is uncompressed (YUV4MPEG), so that the
// speeds are those of the formats, not of reading the source.
#include <cstdio>
#include <filesystem>

#include "bench/encoder/BenchCommon.h"

using namespace vuvide::bench;

namespace {

void Report(const char* name, const std::string& file, const std::string& source, double encode,
            double seconds) {
  const double decode =
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-f", "null", "-"}).seconds;
  const double frames = seconds * 30;
  std::printf("  %-34s %8.1f MB/min  SSIM %.4f  encode %6.1f fps  decode %6.1f fps\n", name,
              static_cast<double>(std::filesystem::file_size(file)) / 1e6 / (seconds / 60),
              Ssim(file, {source}), frames / encode, frames / decode);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  const auto dir = std::filesystem::temp_directory_path() / "vuvide-bench-encoder-intermediate";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string d = std::to_string(seconds);

  struct Candidate {
    const char* name;
    const char* codec;  // ffmpeg output arguments
  };
  const Candidate others[] = {
      {"ffvhuff (lossless)", "-c:v ffvhuff"},
      {"MJPEG, quantiser 2", "-c:v mjpeg -q:v 2"},
      {"H.264 ultrafast, quantiser 16", "-c:v libx264 -preset ultrafast -qp 16"},
      {"MPEG-4 Part 2, quantiser 2", "-c:v mpeg4 -q:v 2"},
  };
  for (const char* size : {"640x360", "1280x720", "1920x1080"}) {
    std::string frame = size;
    frame[frame.find('x')] = ':';
    // An uncompressed source: test pictures in motion with light grain.
    const std::string source = (dir / (std::string("source-") + size + ".y4m")).string();
    Shell("ffmpeg -nostdin -v error -y -f lavfi -i 'testsrc2=size=" + std::string(size) +
          ":rate=30:duration=" + d + ",noise=alls=4:allf=t' -pix_fmt yuv420p '" + source + "'");
    std::printf("%s, %.0f s:\n", size, seconds);
    std::filesystem::remove((dir / "ours.avi"));
    const std::string ours = (dir / "ours.avi").string();
    const double encode = RunProgram(Conversion(source, ours, frame)).seconds;
    Report("asapi.dll (lossless H.264 + PCM, AVI)", ours, source, encode, seconds);
    for (const Candidate& other : others) {
      const std::string file = (dir / "other.avi").string();
      std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source};
      for (const auto& word : Words(other.codec)) args.push_back(word);
      args.push_back(file);
      const double encode2 = RunProgram(args).seconds;
      Report(other.name, file, source, encode2, seconds);
    }
    std::filesystem::remove(source);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
