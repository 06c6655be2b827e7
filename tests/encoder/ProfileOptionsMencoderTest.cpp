// The profile format promises MEncoder option values. Every choice of every shipped profile
// is put into the option builder's output and handed to the real MEncoder: its parser must
// take the whole line, and the codecs it names must exist there. (MEncoder only checks
// here; asapi.dll does the encoding.)
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "profiles/OptionBuilder.h"
#include "profiles/Profile.h"
#include "tests/support/Clips.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

struct Mencoder {
  int status = 0;
  std::string output;
};

// MEncoder takes any frame size; sizes above Full HD are handed over as 160x120, because one
// 2160p picture of VP9 or AV1 takes MEncoder minutes on a small machine.
std::string Sized(const std::string& word) {
  if (word.rfind("scale=", 0) != 0) return word;
  const auto colon = word.find(':');
  const long pixels = std::atol(word.c_str() + 6) * std::atol(word.c_str() + colon + 1);
  return pixels > 1920L * 1080 ? "scale=160:120" : word;
}

Mencoder RunMencoder(const std::string& input, const std::string& options) {
  std::string command = "mencoder " + ShellQuote(input) + " -o /dev/null -frames 1";
  std::istringstream words(options);
  for (std::string word; words >> word;) command += " " + ShellQuote(Sized(word));
  Mencoder run;
  run.status = RunCommandStatus(command + " </dev/null 2>&1", &run.output);
  return run;
}

// One MEncoder run to make: which profile it checks, the options, and whether the whole line
// (only parsed) or the video part alone (encoded) is checked.
struct Check {
  std::string profile;
  std::string options;
  bool encodes = false;
};

// Runs every check, as many at a time as there are cores: each is a process of its own.
std::vector<Mencoder> RunAll(const std::string& input, const std::vector<Check>& checks) {
  std::vector<Mencoder> runs(checks.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < checks.size(); i = next++)
      runs[i] = RunMencoder(input, checks[i].options + (checks[i].encodes ? " -nosound" : ""));
  };
  std::vector<std::thread> workers;
  for (unsigned n = 0; n < std::max(2u, std::thread::hardware_concurrency()); ++n)
    workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
  return runs;
}

// The option lines of a profile, as few as cover every choice: as loaded; with every
// chooser turned to its k-th choice at once (k counting up to the longest list); and with
// the MP3 codec chosen, each VBR quality and each ABR/CBR bitrate not yet met in another
// profile (the -lameopts value means the same whatever comes with it).
std::set<std::string> OptionLines(const std::string& profile, std::set<std::string>& lameSeen) {
  OutputSelection loaded;
  loaded.choosers = ReadProfile(profile).settings;
  auto choose = [&profile](OutputSelection& selection, Setting setting, size_t k) {
    const auto& choices = selection[setting].choices;
    if (choices.empty()) return std::string();
    const int index = static_cast<int>(k % choices.size());
    selection[setting].selected = index;
    selection[setting].text = choices[static_cast<size_t>(index)];
    return ReadSettingToken(profile, setting, index);
  };

  std::set<std::string> lines{BuildJoinOptions(loaded, profile)};
  size_t longest = 0;
  for (const auto& chooser : loaded.choosers) longest = std::max(longest, chooser.choices.size());
  for (size_t k = 0; k < longest; ++k) {
    OutputSelection selection = loaded;
    for (const auto& info : Settings()) choose(selection, info.setting, k);
    lines.insert(BuildJoinOptions(selection, profile));
  }

  const auto& codecs = loaded[Setting::AudioCodec].choices;
  const auto mp3 = std::find(codecs.begin(), codecs.end(), "MP3");
  if (mp3 == codecs.end()) return lines;
  OutputSelection withMp3 = loaded;
  choose(withMp3, Setting::AudioCodec, static_cast<size_t>(mp3 - codecs.begin()));
  const size_t modes = loaded[Setting::Mp3Encode].choices.size();
  for (size_t m = 0; m < modes; ++m) {
    OutputSelection selection = withMp3;
    const bool vbr = choose(selection, Setting::Mp3Encode, m) == "vbr";
    const Setting values = vbr ? Setting::VbrQuality : Setting::AbrCbrBitrate;
    for (size_t k = 0; k < loaded[values].choices.size(); ++k) {
      choose(selection, values, k);
      const std::string line = BuildJoinOptions(selection, profile);
      const auto lame = line.find("-lameopts ");
      if (lame == std::string::npos ||
          lameSeen.insert(line.substr(lame, line.find(' ', lame + 10) - lame)).second)
        lines.insert(line);
    }
  }
  return lines;
}

// The video half of a line: up to "-oac", plus the frame size.
std::string VideoPart(const std::string& line) {
  std::string video = line.substr(0, line.find(" -oac"));
  const auto scale = line.find(" -vf ");
  return video + line.substr(scale, line.find(' ', scale + 5) - scale);
}

TEST(ProfileOptionsMencoder, EveryChoiceOfEveryShippedProfileIsAValidMencoderLine) {
  const std::string dir =
      (fs::temp_directory_path() / ("vuvide-mencoder-" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  ClipSpec tiny;
  tiny.seconds = 0.5;
  tiny.width = 160;
  tiny.height = 120;
  tiny.sampleRate = 48000;
  tiny.extraArgs = "-c:v mpeg4 -c:a pcm_s16le";
  const std::string input = MakeClip(dir + "/tiny.avi", tiny);

  std::set<std::string> checked, lameSeen;
  std::vector<Check> checks;
  for (const auto& entry : fs::directory_iterator(fs::path(SourceDir()) / "profiles" / "shipped")) {
    const std::string profile = entry.path().string();
    if (IsCopyProfile(profile)) {
      // MEncoder copies as the encoder program does.
      checks.push_back({entry.path().filename().string(), " -ovc copy -oac copy", true});
      continue;
    }
    std::set<std::string> videoParts;
    for (const std::string& line : OptionLines(profile, lameSeen)) {
      if (!checked.insert(line).second) continue;
      checks.push_back({entry.path().filename().string(), line, false});
      videoParts.insert(VideoPart(line));
    }
    // The video options encode as they stand.
    for (const std::string& video : videoParts)
      checks.push_back({entry.path().filename().string(), video, true});
  }
  const std::vector<Mencoder> runs = RunAll(input, checks);
  for (size_t i = 0; i < checks.size(); ++i) {
    SCOPED_TRACE(checks[i].profile);
    const Mencoder& run = runs[i];
    if (checks[i].encodes) {
      EXPECT_EQ(run.status, 0) << checks[i].options << "\n" << run.output;
      continue;
    }
    for (const char* refusal : {"Error parsing option", "Unknown suboption", "must be",
                                "Cannot find codec", "couldn't find encoder"})
      EXPECT_EQ(run.output.find(refusal), std::string::npos) << checks[i].options << "\n"
                                                             << run.output;
  }
  EXPECT_FALSE(checked.empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vuvide::test
