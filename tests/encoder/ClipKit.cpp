/*
 * Makes the test clips, runs the built encoder and checks what it writes. Each clip kind becomes a
 * recipe of shell commands (ffmpeg, plus one printf) that `CachedClip` runs into a file. Every
 * clip draws the same still picture and flashes it white at the kind's `flashAt` while a 1 kHz
 * beep sounds at the same moment, so picture and sound timing can be compared after conversion.
 * `Analyse` probes an output, then decodes it once through a filter graph that writes per-picture
 * and per-10 ms metadata into a temporary folder, and reads those files back. The single-value
 * helpers at the end each run a full `Analyse`.
 */
#include "tests/encoder/ClipKit.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/CommandLine.h"
#include "engine/JobCommands.h"
#include "profiles/OptionBuilder.h"
#include "profiles/Profile.h"
#include "tests/support/ClipCache.h"
#include "tests/support/Clips.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

// Fixed four decimals, never exponent notation, so a time such as 1.3 enters every filter
// expression as "1.3000".
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// -nostdin keeps ffmpeg from reading the terminal, and -y lets a rerun overwrite. 2>&1 puts errors
// into the captured output.
std::string Ffmpeg(const std::string& args) {
  return "ffmpeg -nostdin -v error -y " + args + " 2>&1";
}

// The displayed picture: grey ground, light grey circle, white square top left. Made in
// the recipe's folder; returns its path there.
std::string BaseImage(std::vector<std::string>& recipe, int width, int height) {
  // The size is in the name, so the landscape image (w x h) and the portrait one (h x w) can both
  // sit in the same recipe folder.
  const std::string path = std::string(kRecipeDir) + "base-" + std::to_string(width) + "x" +
                           std::to_string(height) + ".png";
  // Commas are escaped as \\, because plain commas separate filters in a graph. Inside a circle of
  // radius 0.3*min(W,H) the value is 190. In the top-left square of side 0.15*min(W,H) it is 255,
  // and elsewhere 90. At 320x240 that is a radius of 72 px and a square of 36 px, which never
  // meet.
  const std::string shade =
      "if(lt(hypot(X-W/2\\,Y-H/2)\\,min(W\\,H)*0.3)\\,190\\,"
      "if(lt(X\\,min(W\\,H)*0.15)*lt(Y\\,min(W\\,H)*0.15)\\,255\\,90))";
  // The same expression on r, g and b gives grey, and only one frame is written.
  recipe.push_back(
      Ffmpeg("-f lavfi -i " +
             ShellQuote("color=c=black:s=" + std::to_string(width) + "x" + std::to_string(height) +
                        ",format=rgb24,geq=r='" + shade + "':g='" + shade + "':b='" + shade + "'") +
             " -frames:v 1 " + ShellQuote(path)));
  return path;
}

// Picture input: the still image at `rate` for `seconds`.
std::string Picture(const std::string& image, double rate, double seconds) {
  // -loop 1 repeats the single image; -t bounds the input to `seconds`.
  return "-loop 1 -framerate " + Num(rate) + " -t " + Num(seconds) + " -i " + ShellQuote(image);
}

// Fills the whole picture white for 0.2 s from `flashAt`. `Analyse` counts a flash where the
// centre's mean Y first rises above 210.
std::string FlashFilter(double flashAt) {
  return "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='gte(t," + Num(flashAt) + ")*lt(t," +
         Num(flashAt + 0.2) + ")'";
}

// Sound input: a quiet 300 Hz tone and a 1 kHz beep of 0.2 s at `beepAt`.
std::string Sound(int rate, double seconds, double beepAt, bool surround = false) {
  // Amplitude 0.02 is about -34 dBFS, and 300 Hz is removed by the 700 Hz high-pass in
  // `AudioChains`, so only the beep is detected.
  const std::string tone = "0.02*sin(2*PI*300*t)";
  const std::string beep =
      "0.7*sin(2*PI*1000*t)*gte(t\\," + Num(beepAt) + ")*lt(t\\," + Num(beepAt + 0.2) + ")";
  // In 5.1 the beep is on the third channel only, which is front centre in ffmpeg's 5.1 layout. In
  // stereo it is mixed into both channels.
  const std::string expr = surround ? tone + "|" + tone + "|" + beep + "|0|0|0"
                                    : tone + "+" + beep + "|" + tone + "+" + beep;
  return "-f lavfi -t " + Num(seconds) + " -i " +
         ShellQuote("aevalsrc=" + expr + ":s=" + std::to_string(rate) +
                    ":c=" + (surround ? "5.1" : "stereo"));
}

// Leading and trailing spaces let this sit between other argument strings without further joining.
const char* kH264 = " -c:v libx264 -preset ultrafast -pix_fmt yuv420p ";

// MPEG-2 and MP2 input arguments for a clip with a bar crossing the bottom of the picture
// at 50 half-pictures a second. Interlaced: woven into 25 frames as TV cameras record, so
// the bar shows combs where it is not deinterlaced; otherwise 25 progressive frames.
std::string Interlaced(const std::string& image, int w, int h, int scale, double length,
                       double flash, bool interlaced) {
  // Inputs are 0 the picture, 1 the sound and 2 a small grey bar at 50 pictures a second. The bar
  // moves mod(t*400*scale, W) across: at scale 1 that is 400 px/s over 320 px, wrapping every 0.8
  // s. tinterlace interleave_top weaves each pair of 50 fps pictures into one 25 fps frame, top
  // field first, and +ildct+ilme with -top 1 encode and flag it as such.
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

// Built once, on the first call, as a function-local static.
const std::vector<ClipKind>& ClipKinds() {
  static const std::vector<ClipKind> kinds = [] {
    std::vector<ClipKind> list;
    // Returns a reference to the element just added. A later `push_back` may reallocate the
    // vector, so each reference is used only before the next `add`, as `turns` is.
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
    // Only the early kind sets `soundLead`; the late kind leaves it at its default.
    add("sound starts early", "early.mkv").soundLead = 0.5;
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

// Kept out of `ClipKinds`. Its file shares the rotated recipe below but starts from a portrait
// image.
const ClipKind& PhonePortraitKind() {
  static const ClipKind kind = [] {
    ClipKind phone;
    phone.name = "phone portrait";
    phone.file = "phone-portrait.mp4";
    phone.shape = 3.0 / 4;
    return phone;
  }();
  return kind;
}

std::string MakeKindClip(const std::string& folder, const ClipKind& kind, int scale,
                         double seconds) {
  // A non-positive `seconds` means the kind's own length.
  const double length = seconds > 0 ? seconds : kind.seconds;
  const double flash = kind.flashAt;
  const int w = 320 * scale;
  const int h = 240 * scale;
  // Every command writes below kRecipeDir; the clip cache runs them once per recipe.
  const std::string dir = kRecipeDir;
  std::vector<std::string> recipe;
  auto run = [&recipe](const std::string& args) { recipe.push_back(Ffmpeg(args)); };
  // The base image command goes into the recipe first, so it has run before any command reads the
  // image.
  const std::string landscape = BaseImage(recipe, w, h);
  const std::string out = ShellQuote(dir + kind.file);
  // The shared video filter for kinds that need nothing beyond the flash.
  const std::string flashing = " -vf " + ShellQuote(FlashFilter(flash) + ",format=yuv420p");
  const std::string& name = kind.file;

  // Recipes are chosen by file name, not kind name. A file with no branch throws at the end.
  if (name == "plain.mp4") {
    run(Picture(landscape, 25, length) + " " + Sound(44100, length, flash) + flashing + kH264 +
        "-c:a aac -shortest " + out);
  } else if (name == "vfr.mp4") {
    // 30 frames a second for 1.2 s, then 15: the way phones drop frames in low light.
    run(Picture(landscape, 30, length) + " " + Sound(48000, length, flash) + " -vf " +
        ShellQuote(FlashFilter(flash) + ",select='lt(n\\,36)+not(mod(n\\,2))',format=yuv420p") +
        " -vsync vfr" + kH264 + "-c:a aac " + out);
  } else if (name == "nullframes.avi") {
    // Frames missing from the middle of a constant-rate stream: the AVI gets empty
    // "null" frames in their place, as screen recorders and capture tools write.
    run(Picture(landscape, 30, length) + " " + Sound(44100, length, flash) + " -vf " +
        ShellQuote(FlashFilter(flash) + ",select='not(between(n\\,40\\,55))',format=yuv420p") +
        " -vsync vfr -c:v mpeg4 -q:v 3 -c:a libmp3lame " + out);
  } else if (name == "rotated.mp4" || name == "phone-portrait.mp4") {
    // Stored lying on its side; the tag turns it upright.
    const std::string stored = ShellQuote(dir + "rotated-stored.mp4");
    const std::string upright = name == "rotated.mp4" ? landscape : BaseImage(recipe, h, w);
    // `transpose=clock` turns the upright picture onto its side for storage, and the rotate=90 tag
    // turns it back. For phone-portrait the upright image is h x w, so the stored picture is w x
    // h. Both kinds write the same intermediate `rotated-stored.mp4`.
    run(Picture(upright, 30, length) + " " + Sound(48000, length, flash) + " -vf " +
        ShellQuote(FlashFilter(flash) + ",transpose=clock,format=yuv420p") + kH264 +
        "-c:a aac -shortest " + stored);
    // Stream copy only adds the rotation tag to the already encoded streams.
    run("-i " + stored + " -c copy -metadata:s:v:0 rotate=90 " + out);
  } else if (name == "portrait.mov") {
    // Stored portrait directly, with no rotation tag.
    run(Picture(BaseImage(recipe, h, w), 30, length) + " " + Sound(48000, length, flash) +
        flashing + kH264 + "-c:a aac -shortest " + out);
  } else if (name == "anamorphic.mkv") {
    // 16:9 shown from 4:3 storage with wide pixels, as DV and DVD do.
    run(Picture(BaseImage(recipe, 640 * scale, 360 * scale), 24, length) + " " +
        Sound(48000, length, flash) + " -vf " +
        ShellQuote(FlashFilter(flash) + ",scale=" + std::to_string(480 * scale) + ":" +
                   std::to_string(360 * scale) + ",setsar=4/3,format=yuv420p") +
        kH264 + "-c:a aac -shortest " + out);
  } else if (name == "interlaced.mpg") {
    // With `interlaced` true the bar is woven into fields and flagged top field first.
    run(Interlaced(landscape, w, h, scale, length, flash, true) + out);
  } else if (name == "turns-interlaced.mpg") {
    // A camera switched from progressive to interlaced recording after 1 s: the first
    // pictures are not flagged interlaced, the later ones are.
    const std::string first = ShellQuote(dir + "turns-progressive.ts");
    const std::string second = ShellQuote(dir + "turns-interlaced.ts");
    const std::string list = dir + "turns.txt";
    // Flash at 9.0 lies past this 1 s part, so it has no flash. Both parts are MPEG-TS so the
    // concat demuxer can join them with stream copy.
    run(Interlaced(landscape, w, h, scale, 1.0, 9.0, false) + "-f mpegts " + first);
    // Shortening by 1 s and moving the flash 1 s earlier puts the flash at `flashAt` in the joined
    // file, e.g. 1.3 becomes 0.3 into this part.
    run(Interlaced(landscape, w, h, scale, length - 1.0, flash - 1.0, true) + "-f mpegts " +
        second);
    // The list file holds one "file" line per part, in playing order. The shell removes the quotes
    // around the paths.
    recipe.push_back("printf 'file %s\\nfile %s\\n' " + first + " " + second + " > " +
                     ShellQuote(list));
    // -safe 0 allows the absolute paths in the list.
    run("-f concat -safe 0 -i " + ShellQuote(list) + " -c copy " + out);
  } else if (name == "early.mkv" || name == "late.mkv") {
    // Sound that starts 0.5 s before (early) or after (late) the picture, as in cut
    // recordings; the beep still sounds with the flash.
    const bool early = name == "early.mkv";
    // Picture and sound are encoded separately and muxed with an offset.
    const std::string picture = ShellQuote(dir + "offset-picture.mkv");
    const std::string sound = ShellQuote(dir + (early ? "early" : "late") + "-sound.mka");
    run(Picture(landscape, 30, length) + flashing + kH264 + picture);
    // Early: sound runs 0.5 s longer with its beep 0.5 s later, and the picture is delayed 0.5 s,
    // so beep and flash both land at flash+0.5. Late: sound is 0.5 s shorter with the beep 0.5 s
    // earlier, then delayed 0.5 s, so the beep lands at `flashAt` with the flash.
    run(Sound(48000, early ? length + 0.5 : length - 0.5, early ? flash + 0.5 : flash - 0.5) +
        " -c:a aac " + sound);
    run((early ? "-itsoffset 0.5 -i " + picture + " -i " + sound
               : "-i " + picture + " -itsoffset 0.5 -i " + sound) +
        " -map 0:v -map 1:a -c copy " + out);
  } else if (name == "fullrange.avi") {
    // Motion JPEG in full range (0-255), as many cameras write it.
    run(Picture(landscape, 30, length) + " " + Sound(48000, length, flash) + " -vf " +
        ShellQuote(FlashFilter(flash) + ",format=yuvj420p") +
        " -c:v mjpeg -q:v 3 -c:a pcm_s16le -shortest " + out);
  } else if (name == "surround.mkv") {
    // The 5.1 sound is encoded as AC-3.
    run(Picture(landscape, 30, length) + " " + Sound(48000, length, flash, true) + flashing +
        kH264 + "-c:a ac3 -b:a 384k -shortest " + out);
  } else if (name == "silent.mp4") {
    // No sound input, so -shortest is not needed.
    run(Picture(landscape, 30, length) + flashing + kH264 + out);
  } else if (name == "mp2.ts") {
    run(Picture(landscape, 25, length) + " " + Sound(48000, length, flash) + flashing +
        " -c:v mpeg2video -b:v 2M -c:a mp2 -b:a 192k -shortest " + out);
  } else if (name == "vp8.webm") {
    run(Picture(landscape, 30, length) + " " + Sound(48000, length, flash) + flashing +
        " -c:v libvpx -deadline realtime -cpu-used 8 -b:v 1M -c:a libopus -shortest " + out);
  } else if (name == "theora.ogv") {
    run(Picture(landscape, 25, length) + " " + Sound(44100, length, flash) + flashing +
        " -c:v libtheora -q:v 7 -c:a libvorbis -shortest " + out);
  } else if (name == "avchd.m2ts") {
    // H.264 and AC-3 in 192-byte transport packets, as camcorders write.
    run(Picture(landscape, 30, length) + " " + Sound(48000, length, flash) + flashing + kH264 +
        "-c:a ac3 -shortest -mpegts_m2ts_mode 1 " + out);
  } else {
    throw std::logic_error("no recipe for " + name);
  }
  // The recipe, the cache key (the kind's file name) and where the clip should appear.
  return CachedClip(recipe, kind.file, folder + kind.file);
}

// Each argument is shell-quoted. stdin from /dev/null keeps the program from waiting for input,
// and stderr goes into `output` with stdout. Returns the exit status.
int RunAsapi(const std::vector<std::string>& args, std::string* output) {
  std::string command = ShellQuote(BuiltAppDir() + "/asapi.dll");
  for (const auto& arg : args) command += " " + ShellQuote(arg);
  return RunCommandStatus(command + " </dev/null 2>&1", output);
}

// Split as the job's runner splits them, so the encoder gets what it gets from the window.
std::vector<std::string> ConversionArgs(const std::string& input, const std::string& temp,
                                        const std::string& frameSize, const std::string& frameRate,
                                        const std::string& videoOptions) {
  // The command line is built as text and split back into arguments.
  return SplitCommandLine(ConversionCommandLine(input, temp, frameSize, frameRate, videoOptions));
}

std::vector<std::string> JoinArgs(const std::vector<std::string>& inputs, const std::string& output,
                                  const std::string& options) {
  return SplitCommandLine(JoiningCommandLine(inputs, output, options));
}

// Reads a shipped profile and builds its join options, then replaces the text after the first
// "scale=" up to the next space with `frameSize`. For example "scale=1280:720 -c:v ..." with
// "640:360" becomes "scale=640:360 -c:v ...". With no space after it, the rest of the string is
// replaced.
std::string ShippedProfileOptions(const std::string& name, const std::string& frameSize) {
  const std::string profile = SourceDir() + "/profiles/shipped/" + name + ".bpf";
  OutputSelection selection;
  selection.choosers = ReadProfile(profile).settings;
  std::string options = BuildJoinOptions(selection, profile);
  const auto at = options.find("scale=") + 6;
  return options.replace(at, options.find(' ', at) - at, frameSize);
}

double SoundLead(const std::string& file) {
  // Reads only the first frame of the chosen stream (-read_intervals %+#1), skipping lines without
  // a time. 1e9 means no time was found.
  const auto first = [&file](const char* stream) {
    std::istringstream lines(RunCommand("ffprobe -v error -select_streams " + std::string(stream) +
                                        " -show_entries frame=best_effort_timestamp_time "
                                        "-read_intervals %+#1 -of csv=p=0 " +
                                        ShellQuote(file)));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line.compare(0, 3, "N/A") != 0 && line[0] != ',')
        return std::atof(line.c_str());
    return 1e9;
  };
  const double sound = first("a");
  // How far the picture starts after the sound, never negative. Audio at 0.0 and video at 0.5 give
  // 0.5. With no sound time found it is 0.
  return sound < 1e9 ? std::max(0.0, first("v") - sound) : 0.0;
}

double PictureLength(const std::string& file) {
  // From the first picture's time to the end of the last one, as ffmpeg decodes them.
  const std::string text = RunCommand(
      "ffprobe -v error -select_streams v -show_entries "
      "frame=best_effort_timestamp_time,pkt_duration_time -of csv=p=0 " +
      ShellQuote(file));
  // `next` is where the previous picture ended and stands in for a missing time. Pictures at 0.00
  // and 0.04, each lasting 0.04, give first 0 and end 0.08, so the length is 0.08.
  double first = 1e9, end = -1e9, next = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto comma = line.find(',');
    // Lines without a duration field are skipped.
    if (comma == std::string::npos) continue;
    const std::string length = line.substr(comma + 1);
    // The last pictures out of a decoder may come without a time: they follow the others.
    const double at = line.compare(0, 3, "N/A") == 0 ? next : std::atof(line.c_str());
    next = at + (length.compare(0, 3, "N/A") == 0 ? 0 : std::atof(length.c_str()));
    first = std::min(first, at);
    end = std::max(end, next);
  }
  // 0 when no picture with a time was read.
  return end > first ? end - first : 0;
}

namespace {

// The lines "pts_time:<t>" and "<key>=<value>" that the metadata filters print, paired.
std::vector<std::pair<double, std::string>> ReadMetadata(const std::string& path,
                                                         const std::string& key) {
  // Each "pts_time:" line sets the time for the key lines after it. Key lines before any such line
  // get time 0.
  std::vector<std::pair<double, std::string>> values;
  std::istringstream lines(ReadFile(path));
  double time = 0;
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("pts_time:");
    if (at != std::string::npos) time = std::atof(line.c_str() + at + 9);
    // Matches `key=` at the start of the line and keeps everything after the first '='.
    if (line.compare(0, key.size() + 1, key + "=") == 0)
      values.emplace_back(time, line.substr(key.size() + 1));
  }
  return values;
}

// "[SECTION]" blocks of ffprobe's default output as key=value maps.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> Sections(
    const std::string& text) {
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> sections;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Closing "[/...]" lines are skipped, and key=value lines before the first section are
    // dropped.
    if (line.size() > 2 && line[0] == '[' && line[1] != '/')
      sections.emplace_back(line.substr(1, line.size() - 2), std::map<std::string, std::string>());
    else if (const auto equals = line.find('='); equals != std::string::npos && !sections.empty())
      sections.back().second[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return sections;
}

// The picture `gray` (its Y plane as stored: video range, 16 black to 235 white) judged by
// its content.
PictureCheck JudgePicture(const std::string& gray, int width, int height, double pixelAspect) {
  PictureCheck check;
  // Returns an empty check when the size is unusable or the plane holds fewer than width*height
  // bytes.
  if (width <= 0 || height <= 0 || gray.size() < static_cast<size_t>(width * height)) return check;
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
      // Above 50 counts the grey ground (93) but not black bars (16), so `content` bounds the
      // picture without its bars. Above 220 picks out only the white square (235).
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
  // 90 and 190 in the full-range image become 93 and 179 in video range (16 + v*219/255), and 136
  // is their midpoint. The 220 cap keeps the white mark out. If the centre is not in the circle,
  // no shape is measured.
  if (!inside(cx, cy)) return check;
  int left = cx, right = cx, top = cy, bottom = cy;
  while (left > 0 && inside(left - 1, cy)) --left;
  while (right < width - 1 && inside(right + 1, cy)) ++right;
  while (top > 0 && inside(cx, top - 1)) --top;
  while (bottom < height - 1 && inside(cx, bottom + 1)) ++bottom;
  // Stored width times `pixelAspect` over height, so 1.0 is round. For non-square pixels the 216
  // px circle is squeezed to 162 px wide, and 162*4/3/216 = 1.0.
  check.circleShape = (right - left + 1) * pixelAspect / (bottom - top + 1);
  double sum = 0;
  int n = 0;
  // The circle's brightness is the mean of the 7x7 pixels around the centre.
  for (int y = cy - 3; y <= cy + 3; ++y)
    for (int x = cx - 3; x <= cx + 3; ++x, ++n) sum += luma(x, y);
  check.circleLuma = sum / n;
  return check;
}

// The video half of the analysis: field order per picture (idet), the centre's brightness
// per picture (flashes), and the Y planes of the first pictures at or after `times`.
std::string VideoChains(const std::string& dir, const std::vector<double>& times) {
  // idet labels each picture's field order, and the centre crop (iw/8 by ih/8, centred by default)
  // feeds signalstats for the mean Y. `split` sends the same pictures to the stills branch.
  std::string chains =
      "[0:v]idet,metadata=print:key=lavfi.idet.multiple.current_frame:file=" + dir +
      "fields.txt,split=2[judged][pictures];" +
      "[judged]crop=iw/8:ih/8,signalstats,metadata=print:key=lavfi.signalstats."
      "YAVG:file=" +
      dir + "centre.txt[video];";
  std::string select;
  // For each time, selects the one picture whose time reaches it while the previous picture's did
  // not. At 25 fps a time of 1.0 picks the picture at 1.00. With no times the expression is "0"
  // and selects nothing.
  for (const double at : times)
    select += std::string(select.empty() ? "" : "+") + "gte(t," + Num(at) + ")*not(gte(prev_t," +
              Num(at) + "))";
  return chains + "[pictures]select='" + (select.empty() ? "0" : select) +
         "',format=yuv420p,extractplanes=y[stills]";
}

// The sound half: the beep band (above 700 Hz) for silence ends (beeps start) and for its
// loudest level every 10 ms.
std::string AudioChains(const std::string& dir) {
  // silencedetect at -20 dB for 0.05 s marks each beep start as a silence end. asetnsamples cuts
  // chunks of `kLevelSamples` without padding, and astats with reset=1 reports each chunk's peak.
  // anullsink ends that branch, so only [audio] is mapped.
  return "[0:a]highpass=f=700,asplit=2[onsets][levels];"
         "[onsets]silencedetect=n=-20dB:d=0.05,ametadata=print:key=lavfi.silence_end:file=" +
         dir + "beeps.txt[audio];[levels]asetnsamples=n=" + std::to_string(kLevelSamples) +
         ":p=0,astats=metadata=1:reset=1,ametadata=print:key=lavfi.astats.Overall.Peak_"
         "level:file=" +
         dir + "levels.txt,anullsink";
}

}  // namespace

Probe ProbeFile(const std::string& file) {
  std::string text;
  // The exit status is ignored and stderr dropped; a failed probe yields empty fields.
  RunCommandStatus(
      "ffprobe -v error -show_entries format=format_name,duration:stream=index,codec_type,"
      "codec_name,width,height,sample_aspect_ratio,display_aspect_ratio,r_frame_rate,bit_rate:"
      "packet=stream_index,flags " +
          ShellQuote(file) + " 2>/dev/null",
      &text);
  Probe probe;
  std::string videoIndex;
  for (const auto& [name, values] : Sections(text)) {
    auto value = [&values](const char* key) {
      const auto found = values.find(key);
      return found == values.end() ? std::string() : found->second;
    };
    if (name == "FORMAT") {
      probe.format = value("format_name");
      probe.duration = std::atof(value("duration").c_str());
    } else if (name == "STREAM" && value("codec_type") == "video" && probe.video.empty()) {
      videoIndex = value("index");
      probe.video = value("codec_name");
      probe.width = std::atoi(value("width").c_str());
      probe.height = std::atoi(value("height").c_str());
      probe.sampleAspect = value("sample_aspect_ratio");
      probe.displayAspect = value("display_aspect_ratio");
      probe.frameRate = value("r_frame_rate");
    } else if (name == "STREAM" && value("codec_type") == "audio" && probe.audio.empty()) {
      probe.audio = value("codec_name");
      probe.audioBitRate = value("bit_rate");
    }
  }
  // Packets come before streams in ffprobe's output: pick the video ones afterwards.
  for (const auto& [name, values] : Sections(text))
    if (name == "PACKET" && values.count("stream_index") && values.at("stream_index") == videoIndex)
      probe.keyPackets.push_back(values.count("flags") &&
                                 values.at("flags").find('K') != std::string::npos);
  return probe;
}

OutputAnalysis Analyse(const std::string& file, const std::vector<double>& pictureTimes) {
  OutputAnalysis analysis;
  analysis.probe = ProbeFile(file);
  const Probe& probe = analysis.probe;
  // mkdtemp replaces the XXXXXX in place, so `pattern` becomes the created folder's path.
  std::string pattern = (fs::temp_directory_path() / "vuvide-analysis-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  const std::string dir = pattern + "/";

  std::vector<std::string> chains, maps;
  if (!probe.video.empty()) {
    chains.push_back(VideoChains(dir, pictureTimes));
    maps.push_back("[video]");
  }
  if (!probe.audio.empty()) {
    chains.push_back(AudioChains(dir));
    maps.push_back("[audio]");
  }
  std::string command = "ffmpeg -nostdin -v error -i " + ShellQuote(file);
  // Both halves go into one graph, so the file is decoded only once.
  if (!chains.empty()) {
    std::string graph;
    for (const auto& chain : chains) graph += (graph.empty() ? "" : ";") + chain;
    command += " -filter_complex " + ShellQuote(graph);
    for (const auto& map : maps) command += " -map " + map;
  }
  command += " -f null -";
  if (!probe.video.empty())
    command += " -map [stills] -fps_mode passthrough -f rawvideo " + ShellQuote(dir + "stills");
  // ffmpeg writes only what goes wrong to its error stream: decode errors, or a failed run.
  std::string errors;
  const int status = RunCommandStatus(command + " 2>&1", &errors);
  analysis.decodeErrors = errors;
  // A failed run that printed nothing still leaves a message.
  if (status != 0 && errors.empty())
    analysis.decodeErrors = "ffmpeg ended with " + std::to_string(status);

  bool lit = false;
  for (const auto& [time, value] : ReadMetadata(dir + "centre.txt", "lavfi.signalstats.YAVG")) {
    const bool bright = std::atof(value.c_str()) > 210;
    // Only rising edges count, so a flash lasting several pictures is one time.
    if (bright && !lit) analysis.flashes.push_back(time);
    lit = bright;
  }
  // The silence that ends with the file is no beep.
  for (const auto& entry : ReadMetadata(dir + "beeps.txt", "lavfi.silence_end")) {
    const double at = std::atof(entry.second.c_str());
    // The last 0.05 s of the file is excluded.
    if (at < probe.duration - 0.05) analysis.beeps.push_back(at);
  }
  for (const auto& [time, value] :
       ReadMetadata(dir + "levels.txt", "lavfi.astats.Overall.Peak_level"))
    analysis.beepBand.emplace_back(time, value == "-inf" ? -99.0 : std::atof(value.c_str()));
  analysis.fields = ReadMetadata(dir + "fields.txt", "lavfi.idet.multiple.current_frame");
  const std::string stills = ReadFile(dir + "stills");
  const size_t size = static_cast<size_t>(std::max(0, probe.width * probe.height));
  // Each still is width*height bytes; a partial tail is dropped.
  for (size_t at = 0; size > 0 && at + size <= stills.size(); at += size)
    analysis.stills.push_back(stills.substr(at, size));
  // The folder and its metadata files are removed before returning.
  fs::remove_all(dir);
  return analysis;
}

// The loudest chunk in [from, to), or -99 when none falls there. The 1e-6 allows for printed times
// that are rounded.
double OutputAnalysis::BeepLevel(double from, double to) const {
  double loudest = -99;
  for (const auto& [time, level] : beepBand)
    if (time >= from - 1e-6 && time < to) loudest = std::max(loudest, level);
  return loudest;
}

double OutputAnalysis::InterlacedShare(double from, double to) const {
  double interlaced = 0, all = 0;
  for (const auto& [time, field] : fields) {
    if (time < from - 1e-6 || time >= to) continue;
    // tff and bff count as interlaced, progressive counts only toward the total, and undetermined
    // pictures are left out. Returns 0 when nothing was determined.
    if (field == "tff" || field == "bff") ++interlaced;
    if (field != "undetermined") ++all;
  }
  return all > 0 ? interlaced / all : 0;
}

// `i` follows the order of the times passed to `Analyse`; an empty check when no still was caught.
PictureCheck OutputAnalysis::Picture(size_t i, double pixelAspect) const {
  if (i >= stills.size()) return {};
  return JudgePicture(stills[i], probe.width, probe.height, pixelAspect);
}

// Each of these helpers decodes the whole file again through `Analyse`.
std::vector<double> Flashes(const std::string& file) {
  return Analyse(file).flashes;
}

std::vector<double> Beeps(const std::string& file) {
  return Analyse(file).beeps;
}

double BeepLevel(const std::string& file, double from, double to) {
  return Analyse(file).BeepLevel(from, to);
}

std::string DecodeErrors(const std::string& file) {
  return Analyse(file).decodeErrors;
}

double InterlacedShare(const std::string& file, double from, double to) {
  return Analyse(file).InterlacedShare(from, to);
}

PictureCheck CheckPicture(const std::string& file, double at, double pixelAspect) {
  // The one still taken at `at` is index 0.
  return Analyse(file, {at}).Picture(0, pixelAspect);
}

}  // namespace vuvide::test
