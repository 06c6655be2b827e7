#include "tests/encoder/ClipKit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/CommandLine.h"
#include "engine/JobCommands.h"
#include "tests/support/Clips.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string Ffmpeg(const std::string& args) {
  return RunCommand("ffmpeg -nostdin -v error -y " + args + " 2>&1");
}

// The displayed picture: grey ground, light grey circle, white square top left.
std::string BaseImage(const std::string& dir, int width, int height) {
  const std::string path =
      dir + "base-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
  if (std::filesystem::exists(path)) return path;
  const std::string shade =
      "if(lt(hypot(X-W/2\\,Y-H/2)\\,min(W\\,H)*0.3)\\,190\\,"
      "if(lt(X\\,min(W\\,H)*0.15)*lt(Y\\,min(W\\,H)*0.15)\\,255\\,90))";
  Ffmpeg("-f lavfi -i " +
         ShellQuote("color=c=black:s=" + std::to_string(width) + "x" + std::to_string(height) +
                    ",format=rgb24,geq=r='" + shade + "':g='" + shade + "':b='" + shade + "'") +
         " -frames:v 1 " + ShellQuote(path));
  return path;
}

// Picture input: the still image at `rate` for `seconds`.
std::string Picture(const std::string& image, double rate, double seconds) {
  return "-loop 1 -framerate " + Num(rate) + " -t " + Num(seconds) + " -i " + ShellQuote(image);
}

std::string FlashFilter(double flashAt) {
  return "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='gte(t," + Num(flashAt) + ")*lt(t," +
         Num(flashAt + 0.2) + ")'";
}

// Sound input: a quiet 300 Hz tone and a 1 kHz beep of 0.2 s at `beepAt`.
std::string Sound(int rate, double seconds, double beepAt, bool surround = false) {
  const std::string tone = "0.02*sin(2*PI*300*t)";
  const std::string beep =
      "0.7*sin(2*PI*1000*t)*gte(t\\," + Num(beepAt) + ")*lt(t\\," + Num(beepAt + 0.2) + ")";
  const std::string expr = surround ? tone + "|" + tone + "|" + beep + "|0|0|0"
                                    : tone + "+" + beep + "|" + tone + "+" + beep;
  return "-f lavfi -t " + Num(seconds) + " -i " +
         ShellQuote("aevalsrc=" + expr + ":s=" + std::to_string(rate) +
                    ":c=" + (surround ? "5.1" : "stereo"));
}

const char* kH264 = " -c:v libx264 -preset ultrafast -pix_fmt yuv420p ";

// MPEG-2 and MP2 input arguments for a clip with a bar crossing the bottom of the picture
// at 50 half-pictures a second. Interlaced: woven into 25 frames as TV cameras record, so
// the bar shows combs where it is not deinterlaced; otherwise 25 progressive frames.
std::string Interlaced(const std::string& image, int w, int h, int scale, double length,
                       double flash, bool interlaced) {
  return Picture(image, 50, length) + " " + Sound(48000, length, flash) + " -f lavfi -i " +
         ShellQuote("color=c=0x828282:r=50:s=" + std::to_string(w / 16) + "x" +
                    std::to_string(h / 10)) +
         " -filter_complex " +
         ShellQuote("[0:v][2:v]overlay=x='mod(t*" + std::to_string(400 * scale) +
                    "\\,W)':y=H*0.85:shortest=1," + FlashFilter(flash) +
                    (interlaced ? ",tinterlace=mode=interleave_top,setfield=tff" : ",fps=25") +
                    ",format=yuv420p[v]") +
         " -map [v] -map 1:a -c:v mpeg2video -b:v 4M " +
         (interlaced ? "-flags +ildct+ilme -top 1 " : "") + "-c:a mp2 -shortest ";
}

}  // namespace

const std::vector<ClipKind>& ClipKinds() {
  static const std::vector<ClipKind> kinds = [] {
    std::vector<ClipKind> list;
    auto add = [&list](const std::string& name, const std::string& file) -> ClipKind& {
      ClipKind kind;
      kind.name = name;
      kind.file = file;
      list.push_back(kind);
      return list.back();
    };
    add("plain", "plain.mp4");
    add("variable frame rate", "vfr.mp4");
    add("empty AVI frames", "nullframes.avi");
    add("rotation tag", "rotated.mp4");
    add("portrait", "portrait.mov").shape = 3.0 / 4;
    add("non-square pixels", "anamorphic.mkv").shape = 16.0 / 9;
    add("interlaced", "interlaced.mpg").interlaced = true;
    ClipKind& turns = add("turns interlaced", "turns-interlaced.mpg");
    turns.interlaced = true;
    turns.flashAt = 1.3;  // in the interlaced part
    add("sound starts early", "early.mkv");
    add("sound starts late", "late.mkv");
    add("full range", "fullrange.avi");
    add("5.1 sound", "surround.mkv").surround = true;
    add("no sound", "silent.mp4").sound = false;
    add("MP2 in MPEG-TS", "mp2.ts");
    add("WebM", "vp8.webm");
    add("Ogg Theora", "theora.ogv");
    add("AVCHD (M2TS)", "avchd.m2ts");
    return list;
  }();
  return kinds;
}

std::string MakeKindClip(const std::string& dir, const ClipKind& kind, int scale, double seconds) {
  const double length = seconds > 0 ? seconds : kind.seconds;
  const double flash = kind.flashAt;
  const int w = 320 * scale;
  const int h = 240 * scale;
  const std::string landscape = BaseImage(dir, w, h);
  const std::string out = ShellQuote(dir + kind.file);
  const std::string flashing = " -vf " + ShellQuote(FlashFilter(flash) + ",format=yuv420p");
  const std::string& name = kind.file;

  if (name == "plain.mp4") {
    Ffmpeg(Picture(landscape, 25, length) + " " + Sound(44100, length, flash) + flashing + kH264 +
           "-c:a aac -shortest " + out);
  } else if (name == "vfr.mp4") {
    // 30 frames a second for 1.2 s, then 15: the way phones drop frames in low light.
    Ffmpeg(Picture(landscape, 30, length) + " " + Sound(48000, length, flash) + " -vf " +
           ShellQuote(FlashFilter(flash) + ",select='lt(n\\,36)+not(mod(n\\,2))',format=yuv420p") +
           " -vsync vfr" + kH264 + "-c:a aac " + out);
  } else if (name == "nullframes.avi") {
    // Frames missing from the middle of a constant-rate stream: the AVI gets empty
    // "null" frames in their place, as screen recorders and capture tools write.
    Ffmpeg(Picture(landscape, 30, length) + " " + Sound(44100, length, flash) + " -vf " +
           ShellQuote(FlashFilter(flash) + ",select='not(between(n\\,40\\,55))',format=yuv420p") +
           " -vsync vfr -c:v mpeg4 -q:v 3 -c:a libmp3lame " + out);
  } else if (name == "rotated.mp4") {
    // Stored lying on its side; the tag turns it upright.
    const std::string stored = ShellQuote(dir + "rotated-stored.mp4");
    Ffmpeg(Picture(landscape, 30, length) + " " + Sound(48000, length, flash) + " -vf " +
           ShellQuote(FlashFilter(flash) + ",transpose=clock,format=yuv420p") + kH264 +
           "-c:a aac -shortest " + stored);
    Ffmpeg("-i " + stored + " -c copy -metadata:s:v:0 rotate=90 " + out);
  } else if (name == "portrait.mov") {
    Ffmpeg(Picture(BaseImage(dir, h, w), 30, length) + " " + Sound(48000, length, flash) +
           flashing + kH264 + "-c:a aac -shortest " + out);
  } else if (name == "anamorphic.mkv") {
    // 16:9 shown from 4:3 storage with wide pixels, as DV and DVD do.
    Ffmpeg(Picture(BaseImage(dir, 640 * scale, 360 * scale), 24, length) + " " +
           Sound(48000, length, flash) + " -vf " +
           ShellQuote(FlashFilter(flash) + ",scale=" + std::to_string(480 * scale) + ":" +
                      std::to_string(360 * scale) + ",setsar=4/3,format=yuv420p") +
           kH264 + "-c:a aac -shortest " + out);
  } else if (name == "interlaced.mpg") {
    Ffmpeg(Interlaced(landscape, w, h, scale, length, flash, true) + out);
  } else if (name == "turns-interlaced.mpg") {
    // A camera switched from progressive to interlaced recording after 1 s: the first
    // pictures are not flagged interlaced, the later ones are.
    const std::string first = ShellQuote(dir + "turns-progressive.ts");
    const std::string second = ShellQuote(dir + "turns-interlaced.ts");
    const std::string list = dir + "turns.txt";
    Ffmpeg(Interlaced(landscape, w, h, scale, 1.0, 9.0, false) + "-f mpegts " + first);
    Ffmpeg(Interlaced(landscape, w, h, scale, length - 1.0, flash - 1.0, true) + "-f mpegts " +
           second);
    RunCommand("printf 'file %s\\nfile %s\\n' " + first + " " + second + " > " + ShellQuote(list));
    Ffmpeg("-f concat -safe 0 -i " + ShellQuote(list) + " -c copy " + out);
  } else if (name == "early.mkv" || name == "late.mkv") {
    // Sound that starts 0.5 s before (early) or after (late) the picture, as in cut
    // recordings; the beep still sounds with the flash.
    const bool early = name == "early.mkv";
    const std::string picture = ShellQuote(dir + "offset-picture.mkv");
    const std::string sound = ShellQuote(dir + (early ? "early" : "late") + "-sound.mka");
    Ffmpeg(Picture(landscape, 30, length) + flashing + kH264 + picture);
    Ffmpeg(Sound(48000, early ? length + 0.5 : length - 0.5, early ? flash + 0.5 : flash - 0.5) +
           " -c:a aac " + sound);
    Ffmpeg((early ? "-itsoffset 0.5 -i " + picture + " -i " + sound
                  : "-i " + picture + " -itsoffset 0.5 -i " + sound) +
           " -map 0:v -map 1:a -c copy " + out);
  } else if (name == "fullrange.avi") {
    // Motion JPEG in full range (0-255), as many cameras write it.
    Ffmpeg(Picture(landscape, 30, length) + " " + Sound(48000, length, flash) + " -vf " +
           ShellQuote(FlashFilter(flash) + ",format=yuvj420p") +
           " -c:v mjpeg -q:v 3 -c:a pcm_s16le -shortest " + out);
  } else if (name == "surround.mkv") {
    Ffmpeg(Picture(landscape, 30, length) + " " + Sound(48000, length, flash, true) + flashing +
           kH264 + "-c:a ac3 -b:a 384k -shortest " + out);
  } else if (name == "silent.mp4") {
    Ffmpeg(Picture(landscape, 30, length) + flashing + kH264 + out);
  } else if (name == "mp2.ts") {
    Ffmpeg(Picture(landscape, 25, length) + " " + Sound(48000, length, flash) + flashing +
           " -c:v mpeg2video -b:v 2M -c:a mp2 -b:a 192k -shortest " + out);
  } else if (name == "vp8.webm") {
    Ffmpeg(Picture(landscape, 30, length) + " " + Sound(48000, length, flash) + flashing +
           " -c:v libvpx -deadline realtime -cpu-used 8 -b:v 1M -c:a libopus -shortest " + out);
  } else if (name == "theora.ogv") {
    Ffmpeg(Picture(landscape, 25, length) + " " + Sound(44100, length, flash) + flashing +
           " -c:v libtheora -q:v 7 -c:a libvorbis -shortest " + out);
  } else if (name == "avchd.m2ts") {
    // H.264 and AC-3 in 192-byte transport packets, as camcorders write.
    Ffmpeg(Picture(landscape, 30, length) + " " + Sound(48000, length, flash) + flashing + kH264 +
           "-c:a ac3 -shortest -mpegts_m2ts_mode 1 " + out);
  } else {
    throw std::logic_error("no recipe for " + name);
  }
  return dir + kind.file;
}

int RunAsapi(const std::vector<std::string>& args, std::string* output) {
  std::string command = ShellQuote(BuiltAppDir() + "/asapi.dll");
  for (const auto& arg : args) command += " " + ShellQuote(arg);
  return RunCommandStatus(command + " </dev/null 2>&1", output);
}

// Split as the job's runner splits them, so the encoder gets what it gets from the window.
std::vector<std::string> ConversionArgs(const std::string& input, const std::string& temp,
                                        const std::string& frameSize,
                                        const std::string& frameRate) {
  return SplitCommandLine(ConversionCommandLine(input, temp, frameSize, frameRate));
}

std::vector<std::string> JoinArgs(const std::vector<std::string>& inputs, const std::string& output,
                                  const std::string& options) {
  return SplitCommandLine(JoiningCommandLine(inputs, output, options));
}

double PictureLength(const std::string& file) {
  // From the first picture's time to the end of the last one, as ffmpeg decodes them.
  const std::string text = RunCommand(
      "ffprobe -v error -select_streams v -show_entries "
      "frame=best_effort_timestamp_time,pkt_duration_time -of csv=p=0 " +
      ShellQuote(file));
  double first = 1e9, end = -1e9, next = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto comma = line.find(',');
    if (comma == std::string::npos) continue;
    const std::string length = line.substr(comma + 1);
    // The last pictures out of a decoder may come without a time: they follow the others.
    const double at = line.compare(0, 3, "N/A") == 0 ? next : std::atof(line.c_str());
    next = at + (length.compare(0, 3, "N/A") == 0 ? 0 : std::atof(length.c_str()));
    first = std::min(first, at);
    end = std::max(end, next);
  }
  return end > first ? end - first : 0;
}

std::vector<double> Flashes(const std::string& file) {
  const std::string text = RunCommand(
      "ffmpeg -nostdin -v error -i " + ShellQuote(file) +
      " -an -vf crop=iw/8:ih/8,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=- "
      "-f null -");
  std::vector<double> flashes;
  std::istringstream lines(text);
  double time = 0;
  bool lit = false;
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("pts_time:");
    if (at != std::string::npos) time = std::atof(line.c_str() + at + 9);
    const auto value = line.find("YAVG=");
    if (value == std::string::npos) continue;
    const bool bright = std::atof(line.c_str() + value + 5) > 210;
    if (bright && !lit) flashes.push_back(time);
    lit = bright;
  }
  return flashes;
}

std::vector<double> Beeps(const std::string& file) {
  const double duration = Duration(file);
  const std::string text =
      RunCommand("ffmpeg -nostdin -v info -i " + ShellQuote(file) +
                 " -vn -af highpass=f=700,silencedetect=n=-20dB:d=0.05 -f null - 2>&1 | "
                 "grep -o 'silence_end: [0-9.]*' | cut -d' ' -f2 || true");
  std::vector<double> onsets;
  std::istringstream words(text);
  for (double t; words >> t;)
    if (t < duration - 0.05) onsets.push_back(t);
  return onsets;
}

double BeepLevel(const std::string& file, double from, double to) {
  const std::string text = RunCommand(
      "ffmpeg -nostdin -v info -ss " + Num(from) + " -t " + Num(to - from) + " -i " +
      ShellQuote(file) +
      " -vn -af highpass=f=700,volumedetect -f null - 2>&1 | grep -o 'max_volume: [-0-9.]*' | "
      "cut -d' ' -f2 || true");
  return text.empty() ? -99 : std::atof(text.c_str());
}

std::string DecodeErrors(const std::string& file) {
  return RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(file) + " -f null - 2>&1 || true");
}

double InterlacedShare(const std::string& file, double from, double to) {
  const std::string text = RunCommand(
      "ffmpeg -nostdin -v info -ss " + Num(from) + " -t " + Num(to - from) + " -i " +
      ShellQuote(file) + " -an -vf idet -f null - 2>&1 | grep 'Multi frame detection' || true");
  auto count = [&text](const std::string& key) {
    const auto at = text.find(key);
    return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + key.size());
  };
  const double interlaced = count("TFF:") + count("BFF:");
  const double all = interlaced + count("Progressive:");
  return all > 0 ? interlaced / all : 0;
}

PictureCheck CheckPicture(const std::string& file, double at, double pixelAspect) {
  const std::string size = RunCommand(
      "ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0:s=x " +
      ShellQuote(file));
  const int width = std::atoi(size.c_str());
  const int height = std::atoi(size.c_str() + size.find('x') + 1);
  const std::string gray =
      RunCommand("ffmpeg -nostdin -v error -ss " + Num(at) + " -i " + ShellQuote(file) +
                 " -frames:v 1 -f rawvideo -pix_fmt yuv420p -");
  PictureCheck check;
  if (width <= 0 || height <= 0 || gray.size() < static_cast<size_t>(width * height)) return check;
  // The Y plane as stored: video range, 16 black to 235 white.
  auto luma = [&](int x, int y) { return static_cast<unsigned char>(gray[y * width + x]); };
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    double sumX = 0, sumY = 0, count = 0;
    void Add(int x, int y) {
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      sumX += x;
      sumY += y;
      ++count;
    }
  } content, mark;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = luma(x, y);
      if (v > 50) content.Add(x, y);
      if (v > 220) mark.Add(x, y);
    }
  if (content.count == 0) return check;
  check.contentWidth = content.right - content.left + 1;
  check.contentHeight = content.bottom - content.top + 1;
  const int cx = (content.left + content.right) / 2;
  const int cy = (content.top + content.bottom) / 2;
  if (mark.count > 0)
    check.markTopLeft = mark.sumX / mark.count < cx && mark.sumY / mark.count < cy;
  // The circle's width and height through the picture's centre, its edge taken halfway
  // between the ground (93) and the circle (179).
  auto inside = [&](int x, int y) { return luma(x, y) >= 136 && luma(x, y) <= 220; };
  if (!inside(cx, cy)) return check;
  int left = cx, right = cx, top = cy, bottom = cy;
  while (left > 0 && inside(left - 1, cy)) --left;
  while (right < width - 1 && inside(right + 1, cy)) ++right;
  while (top > 0 && inside(cx, top - 1)) --top;
  while (bottom < height - 1 && inside(cx, bottom + 1)) ++bottom;
  check.circleShape = (right - left + 1) * pixelAspect / (bottom - top + 1);
  double sum = 0;
  int n = 0;
  for (int y = cy - 3; y <= cy + 3; ++y)
    for (int x = cx - 3; x <= cx + 3; ++x, ++n) sum += luma(x, y);
  check.circleLuma = sum / n;
  return check;
}

}  // namespace vuvide::test
