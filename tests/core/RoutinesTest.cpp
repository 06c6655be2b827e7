// Shared path routines, extension lists, dialog filters, product identity texts and
// the error box's full-stop rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Extensions.h"
#include "core/Failure.h"
#include "core/PathRoutines.h"
#include "core/ProgramInfo.h"
#include "core/UserFolders.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempAppDir.h"

namespace vuvide {
namespace {

// A slash is added only when missing; the empty path stays empty rather than becoming the root.
TEST(PathRoutines, AddTrailingBackslash) {
  EXPECT_EQ(AddTrailingBackslash("/videos"), "/videos/");
  EXPECT_EQ(AddTrailingBackslash("/videos/"), "/videos/");
  EXPECT_EQ(AddTrailingBackslash("/"), "/");
  EXPECT_EQ(AddTrailingBackslash(""), "");
}

TEST(PathRoutines, NameWithoutExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.b.bpf", "a.b"}, {"AVI.bpf", "AVI"}, {"noext", "noext"}, {".bpf", ""}, {"x.", "x"}};
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(NameWithoutExtension(name), expected) << name;
}

TEST(PathRoutines, ListFilesWithExtensionSortsIgnoringCaseAndSkipsHiddenAndFolders) {
  test::TempAppDir dir;
  // The set mixes an upper-case extension, a hidden file, a folder named sub.bpf, and a .txt file;
  // only the three visible regular .bpf files come back.
  for (const char* name : {"b.bpf", "A.BPF", "c.txt", ".hidden.bpf", "sub.bpf/x.bpf", "a.b.Bpf"})
    dir.write(std::string("list/") + name, "[Main]\n");
  // The extension matches in any case, and names are ordered ignoring case: a.b.Bpf comes before
  // A.BPF because its third character is a dot, which sorts before p.
  EXPECT_EQ(ListFilesWithExtension(dir.path() + "list/", ".bpf"),
            (std::vector<std::string>{"a.b.Bpf", "A.BPF", "b.bpf"}));
  // A missing folder gives an empty list rather than an error.
  EXPECT_TRUE(ListFilesWithExtension(dir.path() + "missing/", ".bpf").empty());
}

// The XDG rules: an absolute variable wins; unset, empty or relative ones fall back to
// the documented folder under $HOME.
TEST(UserFolders, VariableOrDefaultUnderHome) {
  // ScopedEnvironment restores the variables when the test ends.
  test::ScopedEnvironment environment;
  environment.set("HOME", "/home/u");
  environment.set("XDG_CONFIG_HOME", "/cfg");
  environment.set("XDG_CACHE_HOME", "");
  environment.set("XDG_DATA_HOME", "relative/data");
  environment.unset("XDG_STATE_HOME");
  EXPECT_EQ(UserProgramFolder(UserFolder::Config), "/cfg/vuvide/");
  // XDG_CACHE_HOME is empty and XDG_DATA_HOME relative, so both take the default under HOME.
  EXPECT_EQ(UserProgramFolder(UserFolder::Cache), "/home/u/.cache/vuvide/");
  EXPECT_EQ(UserProgramFolder(UserFolder::Data), "/home/u/.local/share/vuvide/");
  // XDG_STATE_HOME is unset, and UserBaseFolder gives the base folder without the program's own
  // subfolder.
  EXPECT_EQ(UserBaseFolder(UserFolder::State), "/home/u/.local/state/");
}

TEST(PathRoutines, FileAndFolderParts) {
  EXPECT_EQ(ExtractFileName("/v/holiday.avi"), "holiday.avi");
  EXPECT_EQ(ExtractFilePath("/v/holiday.avi"), "/v/");
  EXPECT_EQ(ExtractFilePath("holiday.avi"), "");
  // The extension is taken only from the file name, so a dot in a folder name gives none; the last
  // extension is returned with its case.
  EXPECT_EQ(ExtractFileExt("/v.d/holiday"), "");
  EXPECT_EQ(ExtractFileExt("/v/holiday.avi.WMV"), ".WMV");
}

// The output list has .flv, which the input mask lacks, while the mask adds .mpeg and other
// input-only types; every mask entry ends in a semicolon, the last one too.
TEST(Extensions, ListsAndMask) {
  EXPECT_EQ(OutputTypeExtensions(),
            (std::vector<std::string>{".avi", ".mpg", ".mp4", ".wmv", ".mov", ".vob", ".asf",
                                      ".flv", ".webm", ".mkv"}));
  EXPECT_EQ(InputMask(),
            "*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;*.mkv;*.webm;*.ts;*.m2ts;*.mts;*.m4v;"
            "*.3gp;*.ogv;");
}

TEST(Extensions, DialogFilters) {
  const std::string mask =
      "*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;*.mkv;*.webm;*.ts;*.m2ts;*.mts;*.m4v;"
      "*.3gp;*.ogv;";
  // The open filter starts with an all-supported entry whose label and pattern use the same mask,
  // then one entry per input type in mask order, then all files; parts are separated by |.
  EXPECT_EQ(OpenDialogFilter(),
            "All Support Files(" + mask + ")|" + mask +
                "|AVI Files (*.avi)|*.avi|MPG Files (*.mpg)|*.mpg|MPEG Files (*.mpeg)|*.mpeg|"
                "MP4 Files (*.mp4)|*.mp4|WMV Files (*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|"
                "VOB Files (*.vob)|*.vob|ASF Files (*.asf)|*.asf|MKV Files (*.mkv)|*.mkv|"
                "WEBM Files (*.webm)|*.webm|TS Files (*.ts)|*.ts|M2TS Files (*.m2ts)|*.m2ts|"
                "MTS Files (*.mts)|*.mts|M4V Files (*.m4v)|*.m4v|3GP Files (*.3gp)|*.3gp|"
                "OGV Files (*.ogv)|*.ogv|All Files (*.*)|*.*");
  // The save filter has one entry per output type in the same order as OutputTypeExtensions, then
  // all files.
  EXPECT_EQ(SaveDialogFilter(),
            "AVI Files (*.avi)|*.avi|MPG Files (*.mpg)|*.mpg|MP4 Files (*.mp4)|*.mp4|"
            "WMV Files (*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|VOB Files (*.vob)|*.vob|"
            "ASF Files (*.asf)|*.asf|FLV Files (*.flv)|*.flv|WEBM Files (*.webm)|*.webm|"
            "MKV Files (*.mkv)|*.mkv|All Files (*.*)|*.*");
}

TEST(ProgramInfo, TitleLogoAndHelpFile) {
  const ProgramInfo info = MakeProgramInfo("/opt/vuvide/");
  EXPECT_EQ(info.productName, "Kestova VID Uzaru Vuvide");
  EXPECT_EQ(info.helpFile, "/opt/vuvide/Vantorel.chm");
  EXPECT_EQ(info.copyrightYear, "2008");
  EXPECT_NE(info.webSite.find(".example/"), std::string::npos);
  // The title appends V and the version text unchanged, blanks included.
  EXPECT_EQ(MainWindowTitle(info.productName, "1.5"), "Kestova VID Uzaru Vuvide V1.5");
  EXPECT_EQ(MainWindowTitle(info.productName, "2.0 beta"), "Kestova VID Uzaru Vuvide V2.0 beta");
  // LogoText drops the first word; a one-word name is kept whole.
  EXPECT_EQ(LogoText(info.productName), "VID Uzaru Vuvide");
  EXPECT_EQ(LogoText("Single"), "Single");
}

TEST(ErrorBox, FullStopRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"Unable to write to /x/Preferences.ini", "Unable to write to /x/Preferences.ini."},
      {"'' is not a valid floating point value", "'' is not a valid floating point value."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"(note)", "(note)"},
      {"trailing blank ", "trailing blank "},
      {"a-", "a-"},
      {"version 2", "version 2."},
      {"", "."}};
  // A full stop is added only after a final letter or digit; final punctuation, a closing bracket,
  // a blank or a dash are kept, and the empty message becomes a lone full stop.
  for (const auto& [message, expected] : cases) EXPECT_EQ(WithFullStop(message), expected);
}

}  // namespace
}  // namespace vuvide
