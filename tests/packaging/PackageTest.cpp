// The .deb that cpack makes: exactly the files of an installed program, the
// dependencies its programs link against, and a desktop entry and AppStream metadata
// that the desktop's own validators accept.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>

#include "tests/support/Clips.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// Builds the package once for the whole suite with cpack, unpacks it with dpkg-deb, and then
// checks the unpacked tree, the archive's control fields, the desktop entry and metainfo, the
// licence texts and lintian's report. SetUpTestSuite fills the shared work_ and deb_ before any
// test runs. Each test's SetUp fails at once when no .deb was found, so the tests never read an
// empty path. Root() and Field() read from that shared unpacked tree and archive.
constexpr const char* kId = "example.vantorel.Vuvide";
// These sizes are used twice: to list the expected PNG paths and to check each PNG's stated width
// and height.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Width and height from a PNG file's header chunk.
std::pair<int, int> PngSize(const fs::path& path) {
  // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
  // so width sits at offset 16 and height at 20.
  const std::string data = ReadFile(path);
  // A short or non-PNG file gives {0, 0}, which then fails the size comparison instead of reading
  // past the data.
  if (data.size() < 24 || data.compare(1, 3, "PNG") != 0) return {0, 0};
  // Folds four bytes big-endian, most significant first: the bytes 00 00 01 00 give 256.
  const auto number = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    return static_cast<int>(value);
  };
  return {number(16), number(20)};
}

class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempAppDir;
    RunCommand("cpack --config " +
               ShellQuote(std::string(VUVIDE_BINARY_DIR) + "/CPackConfig.cmake") + " -B " +
               ShellQuote(work_->path() + "out") + " > /dev/null");
    // Only a file ending in .deb is taken; if several exist, whichever the iteration reaches last
    // is kept.
    for (const auto& entry : fs::directory_iterator(work_->path() + "out"))
      if (entry.path().extension() == ".deb") deb_ = entry.path().string();
    // With no .deb, extraction is skipped and each test's SetUp reports the failure.
    if (!deb_.empty())
      RunCommand("dpkg-deb -x " + ShellQuote(deb_) + " " + ShellQuote(work_->path() + "root"));
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(deb_.empty()) << "cpack made no .deb"; }

  static fs::path Root() { return work_->path() + "root"; }
  static std::string Field(const std::string& name) {
    // dpkg-deb prints the field's value followed by a newline, which is why the expected values
    // end in "\n".
    return RunCommand("dpkg-deb -f " + ShellQuote(deb_) + " " + name);
  }

  static TempAppDir* work_;
  static std::string deb_;
};

TempAppDir* PackageTest::work_ = nullptr;
std::string PackageTest::deb_;

TEST_F(PackageTest, HoldsExactlyTheInstalledProgram) {
  std::set<std::string> expected = {
      "usr/bin/vuvide",
      "usr/lib/vuvide/vuvide",
      "usr/lib/vuvide/asapi.dll",
      "usr/lib/vuvide/Preferences.ini",
      "usr/lib/vuvide/Installed.txt",
      "usr/lib/vuvide/Vantorel.chm",
      std::string("usr/share/applications/") + kId + ".desktop",
      std::string("usr/share/metainfo/") + kId + ".metainfo.xml",
      std::string("usr/share/icons/hicolor/scalable/apps/") + kId + ".svg",
      "usr/share/man/man1/vuvide.1.gz",
      "usr/share/doc/vuvide/copyright",
      "usr/share/doc/vuvide/changelog.Debian.gz",
  };
  // The expected set grows with the source tree: every file in profiles/shipped is expected, but
  // from the help folder only .html and .css files.
  for (const auto& profile : fs::directory_iterator(SourceDir() + "/profiles/shipped"))
    expected.insert("usr/lib/vuvide/Profiles/" + profile.path().filename().string());
  for (const auto& page : fs::directory_iterator(SourceDir() + "/resources/help"))
    if (page.path().extension() == ".html" || page.path().extension() == ".css")
      expected.insert("usr/lib/vuvide/help/" + page.path().filename().string());
  for (const int size : kIconSizes)
    expected.insert("usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                    "/apps/" + kId + ".png");

  std::set<std::string> found;
  // Directories are left out so the comparison is on files. A symlink is kept even when it points
  // at a directory, so usr/bin/vuvide appears as an entry.
  for (const auto& entry : fs::recursive_directory_iterator(Root()))
    if (!entry.is_directory() || entry.is_symlink())
      found.insert(entry.path().lexically_relative(Root()).string());
  EXPECT_EQ(found, expected);

  // The link is relative, so it still resolves wherever the tree is unpacked.
  EXPECT_EQ(fs::read_symlink(Root() / "usr/bin/vuvide"), "../lib/vuvide/vuvide");
  // Both programs must be executable by any user, not just the owner.
  for (const char* program : {"vuvide", "asapi.dll"})
    EXPECT_NE(
        fs::status(Root() / "usr/lib/vuvide" / program).permissions() & fs::perms::others_exec,
        fs::perms::none)
        << program;
  EXPECT_EQ(ReadFile(Root() / "usr/lib/vuvide/Preferences.ini"), ReadFile(FactoryPreferences()));
  for (const int size : kIconSizes)
    EXPECT_EQ(PngSize(Root() / ("usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                                std::to_string(size) + "/apps/" + kId + ".png")),
              std::make_pair(size, size))
        << size;
}

TEST_F(PackageTest, DependsOnWhatItsProgramsLinkAgainst) {
  EXPECT_EQ(Field("Package"), "vuvide\n");
  // The package's own revision follows the program's version.
  EXPECT_EQ(Field("Version"), std::string(VUVIDE_VERSION) + "-1\n");
  // Both outputs end in a newline, so they compare whole.
  EXPECT_EQ(Field("Architecture"), RunCommand("dpkg --print-architecture"));
  const std::string depends = Field("Depends");
  // This is a substring search, so each name also matches package names that carry a number after
  // it.
  for (const char* library : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6",
                              "libqt6dbus6", "libmediainfo0v5", "libstdc++6", "libc6",
                              // the encoder program
                              "libavformat", "libavcodec", "libavfilter", "libavutil"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  const std::string recommends = Field("Recommends");
  EXPECT_NE(recommends.find("xchm"), std::string::npos) << recommends;
  EXPECT_NE(recommends.find("xdg-utils"), std::string::npos) << recommends;
}

TEST_F(PackageTest, DesktopEntryAndMetadataPassTheirValidators) {
  const fs::path entry = Root() / (std::string("usr/share/applications/") + kId + ".desktop");
  const fs::path metainfo = Root() / (std::string("usr/share/metainfo/") + kId + ".metainfo.xml");
  // Both throw on a failed validation; the desktop entry's validator also prints warnings.
  EXPECT_EQ(RunCommand("desktop-file-validate " + ShellQuote(entry.string()) + " 2>&1"), "");
  // Only whether the call throws matters here; the validator's normal output is discarded.
  EXPECT_NO_THROW(RunCommand("appstreamcli validate --no-net " + ShellQuote(metainfo.string()) +
                             " > /dev/null"));
  const std::string desktop = ReadFile(entry);
  // The newlines on both sides make this match a whole line, not a longer Exec value.
  EXPECT_NE(desktop.find("\nExec=vuvide %F\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find(std::string("\nIcon=") + kId + "\n"), std::string::npos) << desktop;
  const std::string metadata = ReadFile(metainfo);
  EXPECT_NE(metadata.find(std::string("<id>") + kId + "</id>"), std::string::npos);
  EXPECT_NE(metadata.find(std::string("<launchable type=\"desktop-id\">") + kId + ".desktop<"),
            std::string::npos);
  EXPECT_NE(metadata.find("screenshot-job.png</image>"), std::string::npos);
  EXPECT_NE(metadata.find(std::string("<release version=\"") + VUVIDE_VERSION + "\""),
            std::string::npos);
}

TEST_F(PackageTest, CarriesItsLicenceAndPassesLintian) {
  // GPL-2.0-or-later everywhere it is stated: the copyright file (Debian's
  // machine-readable format), the software centre's metadata and the source's LICENSE.
  const std::string copyright = ReadFile(Root() / "usr/share/doc/vuvide/copyright");
  // An rfind at position 0 that returns 0 means the text starts with this header line.
  EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                            "copyright-format/1.0/\n",
                            0),
            0u);
  EXPECT_NE(copyright.find("\nLicense: GPL-2+\n"), std::string::npos);
  EXPECT_NE(ReadFile(Root() / (std::string("usr/share/metainfo/") + kId + ".metainfo.xml"))
                .find("<project_license>GPL-2.0-or-later</project_license>"),
            std::string::npos);
  EXPECT_NE(ReadFile(SourceDir() + "/LICENSE")
                .find("GNU GENERAL PUBLIC LICENSE\n"
                      "                       Version 2"),
            std::string::npos);
  // The changelog is stored compressed, so it is decompressed before its first line is checked.
  const std::string changelog = RunCommand(
      "gzip -dc " + ShellQuote((Root() / "usr/share/doc/vuvide/changelog.Debian.gz").string()));
  EXPECT_EQ(changelog.rfind(std::string("vuvide (") + VUVIDE_VERSION + "-1) ", 0), 0u) << changelog;

  // Lintian's errors (lines "E: ...") would keep the package out of any archive.
  std::string report;
  // The status form of the call is used here, and the report is judged by its E: lines rather than
  // by the exit.
  RunCommandStatus("lintian --tag-display-limit 0 " + ShellQuote(deb_) + " 2>&1", &report);
  std::string errors;
  std::istringstream lines(report);
  // Only lines that start with "E: " are collected; warnings and notes do not fail the test.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("E: ", 0) == 0) errors += line + "\n";
  EXPECT_EQ(errors, "") << report;
}

}  // namespace
}  // namespace vuvide::test
