// Start's checks as a plain function: what each front end tells and where the window's
// focus goes, in the order the checks are made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/JobStart.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

// The cases follow the order of the checks: too few inputs, a missing folder, a missing file name,
// an output that is an input, an existing output under each choice, and last the output choices.
// Each case passes every earlier check, so the verdict names the first problem.
TEST(CheckJobStart, TellsTheFirstProblemInOrder) {
  TempAppDir dir;
  const std::string a = dir.write("a.avi", "a");
  const std::string b = dir.write("b.mp4", "b");
  // Makes out/ exist as a folder and gives the existing-output cases a file to find there.
  dir.write("out/there.mp4", "the user's");
  const std::string out = dir.path() + "out/";
  using Kind = StartVerdict::Kind;
  const struct {
    const char* what;
    std::vector<std::string> inputs;
    std::string output;
    ExistingOutput existing;
    std::string problem;  // of the output choices
    Kind kind;
    std::string caption;
    StartFocus focus;
    // The output after the extension is settled; cases stopped before that expect it empty. For
    // example "b" becomes b.mp4 and so matches an input, "there.MP4" keeps its own ending, and
    // "new.x" gains ".mp4".
    std::string finalOutput;
  } cases[] = {
      {"one video",
       {a},
       out + "j.mp4",
       ExistingOutput::Ask,
       "",
       Kind::Tell,
       "Add More Videos",
       StartFocus::None,
       ""},
      {"no such folder",
       {a, b},
       dir.path() + "nowhere/j.mp4",
       ExistingOutput::Ask,
       "",
       Kind::Tell,
       "Output path does not exist",
       StartFocus::OutputFile,
       ""},
      {"no file name",
       {a, b},
       out,
       ExistingOutput::Ask,
       "",
       Kind::Tell,
       "Icorrect Filename",
       StartFocus::OutputFile,
       ""},
      {"the output is an input",
       {a, b},
       dir.path() + "b",
       ExistingOutput::Overwrite,
       "",
       Kind::Tell,
       "Unsafe Output File",
       StartFocus::OutputFile,
       dir.path() + "b.mp4"},
      {"existing, ask",
       {a, b},
       out + "there",
       ExistingOutput::Ask,
       "",
       Kind::Ask,
       "File Exists",
       StartFocus::OutputFile,
       out + "there.mp4"},
      {"existing, refuse",
       {a, b},
       out + "there.mp4",
       ExistingOutput::Refuse,
       "",
       Kind::Tell,
       "File Exists",
       StartFocus::OutputFile,
       out + "there.mp4"},
      {"existing, rename",
       {a, b},
       out + "there.MP4",
       ExistingOutput::Rename,
       "",
       Kind::Go,
       "",
       StartFocus::TaskList,
       out + "there.MP4"},
      {"existing, overwrite",
       {a, b},
       out + "there.mp4",
       ExistingOutput::Overwrite,
       "",
       Kind::Go,
       "",
       StartFocus::TaskList,
       out + "there.mp4"},
      {"output choices lacking",
       {a, b},
       out + "new",
       ExistingOutput::Refuse,
       "No output profile is loaded. Please choose a profile.",
       Kind::Tell,
       "Output Settings",
       StartFocus::Profile,
       out + "new.mp4"},
      {"new output",
       {a, b},
       out + "new.x",
       ExistingOutput::Refuse,
       "",
       Kind::Go,
       "",
       StartFocus::TaskList,
       out + "new.x.mp4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartFacts facts;
    facts.inputs = c.inputs;
    facts.output = c.output;
    facts.outputExtension = ".mp4";
    facts.tempDir = dir.path() + "temp";
    facts.existing = c.existing;
    // The output-choice problem is passed as a function rather than a string. The lambda captures
    // the case by reference, which stays valid for the loop iteration in which CheckJobStart calls
    // it.
    facts.selectionProblem = [&c] { return c.problem; };
    const StartVerdict verdict = CheckJobStart(facts);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.caption, c.caption);
    EXPECT_EQ(verdict.focus, c.focus);
    EXPECT_EQ(verdict.output, c.finalOutput);
    // Only a Go verdict carries no text; every Tell or Ask verdict has words for the user.
    EXPECT_EQ(verdict.text.empty(), c.kind == Kind::Go);
    // Only the output-choices case supplies its own problem, and the verdict is expected to pass
    // those words through unchanged.
    if (!c.problem.empty()) {
      EXPECT_EQ(verdict.text, c.problem);
    }
  }
}

// existing is left at its default here, and the expected overwrite question shows that the default
// asks.
TEST(CheckJobStart, KeepsTheWindowsWordsForAnExistingOutput) {
  TempAppDir dir;
  StartFacts facts;
  facts.inputs = {dir.write("a.avi", "a"), dir.write("b.avi", "b")};
  // j.avi already exists and already ends in ".avi", so the output name is used as written and
  // counts as existing.
  facts.output = dir.write("j.avi", "the user's");
  facts.outputExtension = ".avi";
  EXPECT_EQ(CheckJobStart(facts).text,
            "The output file is existent. Do you want to continue and overwrite it? \n\r"
            "Click \"No\" to specify another output filename.");
  // Refuse tells rather than asks, and names the full output path.
  facts.existing = ExistingOutput::Refuse;
  EXPECT_EQ(CheckJobStart(facts).text,
            "The output file \"" + facts.output + "\" exists and is kept.");
}

}  // namespace
}  // namespace vuvide::test
