// Reading profile files: the sections, their defaults and the letter case of names.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <set>

#include "core/Extensions.h"
#include "core/Failure.h"
#include "core/IniFile.h"
#include "profiles/OptionBuilder.h"
#include "profiles/Profile.h"
#include "tests/profiles/ExampleProfile.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

using Choices = std::vector<std::string>;

ChooserState SettingOf(const ProfileContents& profile, Setting setting) {
  return profile.settings[static_cast<std::size_t>(setting)];
}

// The example profile is read both whole, through ReadProfile, and key by key. A ChooserState is
// compared as {choices, selected index, selected text}: AbrCbrBitrate with index 1 over {"128",
// "224"} gives "224". Its token at index 0 is "128".
TEST(ProfileTest, ExampleProfileReadsAsLoaded) {
  TempAppDir app;
  const std::string path = app.write("Profiles/Example.bpf", kExampleProfile);
  const ProfileContents profile = ReadProfile(path);
  EXPECT_EQ(profile.extension, ".avi");
  EXPECT_EQ(SettingOf(profile, Setting::Aspect),
            (ChooserState{{"autoaspect", "16:9"}, 0, "autoaspect"}));
  EXPECT_EQ(SettingOf(profile, Setting::AudioCodec),
            (ChooserState{{"MP3", "ac3", "PCM"}, 0, "MP3"}));
  EXPECT_EQ(SettingOf(profile, Setting::AbrCbrBitrate), (ChooserState{{"128", "224"}, 1, "224"}));
  EXPECT_EQ(ReadSettingDescription(path, Setting::SampleRate), "Sample rate help");
  EXPECT_EQ(ReadSettingToken(path, Setting::AbrCbrBitrate, 0), "128");
}

// Each case writes only a [Channels] section. The rules shown: Items gives the number of choices,
// and missing captions become empty strings. An Index that is missing, not a whole number or
// outside 0..Items-1 gives -1 with empty text, so Index=5 over three items gives -1. Items that is
// not a whole number, or is negative, gives no choices at all.
TEST(ProfileTest, SectionEdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    ChooserState expected;
  };
  // A caption that is empty still counts when selected: Index=0 with no Caption0 gives selected 0
  // and text "". Section and key names match in any letter case. Blanks around a value are dropped
  // and inner blanks are kept, so "  a b  " reads as "a b".
  const Case cases[] = {
      {"three items, one caption",
       "[Channels]\nItems=3\nCaption0=2\nIndex=0\n",
       {{"2", "", ""}, 0, "2"}},
      {"index out of range",
       "[Channels]\nItems=3\nCaption0=a\nCaption1=b\nCaption2=c\nIndex=5\n",
       {{"a", "b", "c"}, -1, ""}},
      {"index -1", "[Channels]\nItems=1\nCaption0=a\nIndex=-1\n", {{"a"}, -1, ""}},
      {"no index", "[Channels]\nItems=1\nCaption0=a\n", {{"a"}, -1, ""}},
      {"malformed items", "[Channels]\nItems=two\nCaption0=a\nIndex=0\n", {{}, -1, ""}},
      {"negative items", "[Channels]\nItems=-2\nCaption0=a\nIndex=0\n", {{}, -1, ""}},
      {"malformed index",
       "[Channels]\nItems=2\nCaption0=a\nCaption1=b\nIndex=1x\n",
       {{"a", "b"}, -1, ""}},
      {"empty caption selected", "[Channels]\nItems=2\nCaption1=b\nIndex=0\n", {{"", "b"}, 0, ""}},
      {"other letter case",
       "[cHANNELS]\nITEMS=2\ncaption0=Mono\nCAPTION1=Stereo\nindex=1\n",
       {{"Mono", "Stereo"}, 1, "Stereo"}},
      {"blanks around values",
       "[Channels]\nItems = 2\nCaption0 =  a b  \nCaption1=c\nIndex= 0\n",
       {{"a b", "c"}, 0, "a b"}},
      {"missing section", "[Main]\nType=mpg\n", {{}, -1, ""}},
  };
  // Each case gets a fresh TempAppDir, so no case reads a file left by another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempAppDir app;
    const std::string path = app.write("Profiles/P.bpf", c.text);
    EXPECT_EQ(SettingOf(ReadProfile(path), Setting::Channels), c.expected);
  }
}

// A profile without [Main] falls back to ".avi". Upper-case section names, key names and file
// suffix are still read. A missing file throws Failure instead of giving a default, and an absent
// section reads as an empty description.
TEST(ProfileTest, ExtensionAndLookupsWithoutRegardToCase) {
  TempAppDir app;
  const std::string noMain = app.write("Profiles/NoMain.bpf", "[Channels]\nItems=0\n");
  const std::string upper = app.write(
      "Profiles/Upper.BPF",
      "[MAIN]\nTYPE=wmv\n[aspect]\nVALUE1=4/3\nDESCRIPTION=Shape\n[Video Codec]\nValue0=wmv2\n");
  EXPECT_EQ(ReadProfile(noMain).extension, ".avi");
  EXPECT_EQ(ReadProfile(upper).extension, ".wmv");
  // A profile that is not there is none: the window says so instead of guessing a type.
  EXPECT_THROW(ReadProfile(app.path() + "Profiles/Missing.bpf"), Failure);
  EXPECT_EQ(ReadSettingDescription(upper, Setting::Aspect), "Shape");
  EXPECT_EQ(ReadSettingToken(upper, Setting::Aspect, 1), "4/3");
  EXPECT_EQ(ReadSettingToken(upper, Setting::VideoCodec, 0), "wmv2");
  EXPECT_EQ(ReadSettingDescription(noMain, Setting::Aspect), "");
}

// A profile's type becomes the output's extension: a type that is no plain extension
// would put the output elsewhere, and is refused at load with the file named.
TEST(ProfileTest, ATypeIsLettersAndDigitsOnly) {
  TempAppDir app;
  // The list holds a path climbing out of the folder, a dot, a slash, an empty type and 17
  // letters, one over the limit of 16 that the message names.
  const std::string types[] = {"/../../evil.avi", "a.b", "mp/4", "", std::string(17, 'a')};
  for (const std::string& type : types) {
    const std::string path = app.write("Profiles/Evil.bpf", "[Main]\nType=" + type + "\n");
    try {
      ReadProfile(path);
      // Reaching this line means ReadProfile accepted a type it must refuse; the type is printed
      // with the failure.
      ADD_FAILURE() << type;
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "The profile " + path + " cannot be loaded: its type \"" + type +
                    "\" is no file extension (letters and digits only, at most 16)");
    }
  }
  // The letter case of an accepted type is kept and a dot is put in front, so "M2ts" becomes
  // ".M2ts".
  EXPECT_EQ(ReadProfile(app.write("Profiles/M.bpf", "[Main]\nType=M2ts\n")).extension, ".M2ts");
}

// A profile that gives no video or sound codec cannot make an output; a copy profile
// needs none.
TEST(ProfileTest, AProfileWithoutItsSettingsCannotMakeAnOutput) {
  TempAppDir app;
  // ProfileSettingsProblem returns "" for a usable profile and a message otherwise. An empty file,
  // a [Main] with only a type, and a video codec without audio settings are all refused. Copy=1
  // alone is accepted.
  const struct {
    const char* content;
    bool refused;
  } cases[] = {
      {"", true},
      {"[Main]\nType=mp4\n", true},
      {"[Main]\nType=mp4\n[Video Codec]\nItems=1\nCaption0=MPEG-4\n", true},
      {"[Main]\nCopy=1\n", false},
  };
  for (const auto& c : cases) {
    const std::string path = app.write("Profiles/P.bpf", c.content);
    const std::string problem = ProfileSettingsProblem(path);
    EXPECT_EQ(!problem.empty(), c.refused) << c.content;
    if (c.refused) {
      // rfind with start 0 only tries position 0, so comparing the result with 0 tests that the
      // message begins with this prefix.
      EXPECT_EQ(problem.rfind("The profile " + path + " has no video and sound settings", 0), 0u)
          << problem;
    }
  }
  EXPECT_EQ(ProfileSettingsProblem(app.write("Profiles/Example.bpf", kExampleProfile)), "");
}

TEST(ProfileTest, TokenDefaultsThroughValueMinusOne) {
  TempAppDir app;
  // A profile that holds "value-1" shows that nothing selected reads that very key.
  const std::string path = app.write("Profiles/P.bpf", "[Channels]\nvalue-1=6\nvalue0=1\n");
  // Index -1 reads the key "value-1" literally when the file has it, giving "6" here rather than a
  // default.
  EXPECT_EQ(ReadSettingToken(path, Setting::Channels, -1), "6");
  EXPECT_EQ(ReadSettingToken(path, Setting::Channels, 0), "1");
  const std::string missing = app.path() + "Profiles/Missing.bpf";
  // With no file at all, each listed setting falls back to its own default token, whether the
  // index is -1 or 3.
  const std::pair<Setting, const char*> defaults[] = {
      {Setting::VideoCodec, "mpeg4"},  {Setting::Aspect, "16:9"},      {Setting::AudioCodec, "ac3"},
      {Setting::Channels, "2"},        {Setting::Mp3Encode, "vbr"},    {Setting::VbrQuality, "6"},
      {Setting::AbrCbrBitrate, "224"}, {Setting::VideoSize, "640:480"}};
  for (const auto& [setting, token] : defaults) {
    // The section name labels a failing setting in the output.
    SCOPED_TRACE(InfoOf(setting).section);
    EXPECT_EQ(ReadSettingToken(missing, setting, -1), token);
    EXPECT_EQ(ReadSettingToken(missing, setting, 3), token);
  }
}

// Settings() must list these 14 sections in this order, and each entry's setting must equal its
// position; SettingOf indexes profile.settings by that value.
TEST(ProfileTest, SettingsInLoadOrder) {
  const char* sections[] = {"Video Codec",   "Video Size",  "Video Bitrate", "Aspect",
                            "Audio Codec",   "MP3 Encode",  "VBR Quality",   "ABR CBR Bitrate",
                            "Audio Bitrate", "Sample Rate", "Channels",      "Video Quality",
                            "Encoder Speed", "Frame Rate"};
  // An ASSERT here stops the test before the loop could index past the sections array.
  ASSERT_EQ(Settings().size(), std::size(sections));
  for (std::size_t i = 0; i < Settings().size(); ++i) {
    EXPECT_STREQ(Settings()[i].section, sections[i]);
    EXPECT_EQ(static_cast<std::size_t>(Settings()[i].setting), i);
  }
}

TEST(ProfileTest, WholeNumbers) {
  // ParseWholeNumberText accepts one optional sign and then decimal digits that fill the whole
  // text and fit in int. It rejects blanks, exponents, hex, fractions and a doubled sign. The
  // lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit int
  // before it is negated.
  const std::pair<const char*, std::optional<int>> cases[] = {{"800", 800},
                                                              {"0", 0},
                                                              {"-5", -5},
                                                              {"+7", 7},
                                                              {"2147483647", 2147483647},
                                                              {"-2147483648", -2147483647 - 1},
                                                              {"2147483648", std::nullopt},
                                                              {"", std::nullopt},
                                                              {"-", std::nullopt},
                                                              {" 800", std::nullopt},
                                                              {"800 ", std::nullopt},
                                                              {"8e2", std::nullopt},
                                                              {"0x10", std::nullopt},
                                                              {"$10", std::nullopt},
                                                              {"12.5", std::nullopt},
                                                              {"--1", std::nullopt}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseWholeNumberText(text), expected);
  }
}

// Every shipped profile follows the format completely: a user never meets an empty
// chooser, a missing description or a choice without its token.
TEST(ShippedProfiles, AreCompleteAndCoverEveryOutputType) {
  namespace fs = std::filesystem;
  std::set<std::string> types;
  int count = 0;
  // The profiles are read from profiles/shipped in the source tree, and every file there must end
  // in .bpf.
  for (const auto& entry : fs::directory_iterator(fs::path(SourceDir()) / "profiles" / "shipped")) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    ++count;
    EXPECT_EQ(entry.path().extension(), ".bpf");
    const ProfileContents profile = ReadProfile(path);
    // A join without re-encoding has no settings: its output takes the inputs' type.
    if (profile.copy) {
      EXPECT_EQ(profile.extension, "");
      EXPECT_EQ(BuildJoinOptions(OutputSelection{}, path), " -ovc copy -oac copy");
      continue;
    }
    // Only re-encoding profiles add their extension. At the end the set must equal
    // OutputTypeExtensions exactly, so a missing type and an extra type both fail.
    types.insert(profile.extension);
    // The MP3 options are needed by profiles that offer MP3; the settings of today's codecs
    // come all three together or not at all.
    const auto& codecs = SettingOf(profile, Setting::AudioCodec).choices;
    // The MP3 settings are required only when "MP3" is an audio choice. A profile counts as modern
    // when its VideoQuality section has choices.
    const bool mp3 = std::find(codecs.begin(), codecs.end(), "MP3") != codecs.end();
    const bool modern = !SettingOf(profile, Setting::VideoQuality).choices.empty();
    for (const SettingInfo& info : Settings()) {
      SCOPED_TRACE(info.section);
      const ChooserState state = SettingOf(profile, info.setting);
      const bool mp3Only = info.setting == Setting::Mp3Encode ||
                           info.setting == Setting::VbrQuality ||
                           info.setting == Setting::AbrCbrBitrate;
      const bool modernOnly = info.setting == Setting::VideoQuality ||
                              info.setting == Setting::EncoderSpeed ||
                              info.setting == Setting::FrameRate;
      // A profile without VideoQuality must also leave EncoderSpeed and FrameRate empty, so the
      // three come together or not at all.
      if (modernOnly && !modern) {
        EXPECT_TRUE(state.choices.empty());
      }
      // Settings that this profile need not have are skipped. Every other setting must have
      // choices, a valid selection and a description.
      if ((mp3Only && !mp3) || (modernOnly && !modern)) continue;
      EXPECT_FALSE(state.choices.empty());
      EXPECT_GE(state.selected, 0);
      EXPECT_FALSE(ReadSettingDescription(path, info.setting).empty());
      for (std::size_t i = 0; i < state.choices.size(); ++i) {
        const std::string& caption = state.choices[i];
        EXPECT_FALSE(caption.empty());
        const std::string key = "value" + std::to_string(i);
        const std::string token = ReadIniString(path, info.section, key, "");
        // These choices need no value key: settings without a token default, the first Aspect
        // choice, the MP3 and PCM audio choices, and the "Video bitrate" quality.
        const bool tokenless =
            !info.tokenDefault || (info.setting == Setting::Aspect && i == 0) ||
            (info.setting == Setting::AudioCodec && (caption == "MP3" || caption == "PCM")) ||
            (info.setting == Setting::VideoQuality && caption == "Video bitrate");
        if (tokenless) continue;
        EXPECT_FALSE(token.empty()) << key;
        // Tokens sit inside ":"-separated option lists; only the frame size has a ":".
        if (info.setting != Setting::VideoSize) {
          EXPECT_EQ(token.find(':'), std::string::npos) << key;
        }
        if (info.setting == Setting::Mp3Encode) {
          // The Mp3Encode token must be "vbr" at index 0 and nowhere else.
          EXPECT_EQ(token == "vbr", i == 0) << key;
        }
      }
      // For freeText settings, every caption must parse as a whole number.
      if (info.freeText) {
        for (const auto& caption : state.choices)
          EXPECT_TRUE(ParseWholeNumberText(caption).has_value()) << caption;
      }
    }
  }
  // At least 8 shipped profiles must be found.
  EXPECT_GE(count, 8);
  const auto& wanted = OutputTypeExtensions();
  EXPECT_EQ(types, std::set<std::string>(wanted.begin(), wanted.end()));
}

}  // namespace
}  // namespace vuvide::test
