// The command line as a script runs it, with the scripted encoder: each command line's
// exit status, what it says and the files it leaves.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "tests/cli/CliRun.h"
#include "tests/engine/FakeEncoderScript.h"
#include "tests/support/Clips.h"
#include "tests/support/ReadFile.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// Each case runs against the same two small clips and one encoder script, so cases differ only in
// their parameters and in whether out/there.avi is planted first.
TEST_F(CliTest, EachCommandLineEndsAsItShould) {
  InstallFakeEncoder(app);
  // This one-line script drives every encoder run in the table; the failing case further down
  // replaces it with a script that ends in an error.
  WriteFakeScript(app, "output\n");
  // A one-second 160 x 120 clip keeps the table's twelve command lines, each of which may run the
  // encoder, short.
  ClipSpec tiny;
  tiny.seconds = 1;
  tiny.width = 160;
  tiny.height = 120;
  const std::string a = MakeClip(app.path() + "a.mp4", tiny);
  const std::string b = MakeClip(app.path() + "b.mp4", tiny);
  // Absolute path of the file that cases with outputThere plant, so messages can be matched
  // against its full name.
  const std::string existing = app.path() + "out/there.avi";
  const std::string joined = "fake encoder output\n";  // what the fake encoder writes

  const struct {
    const char* what;
    std::string parameters;
    bool outputThere;  // out/there.avi exists before the run
    // Expected exit status: the table uses 0 for success, 2 for a bad option or value, 3 for an
    // input that cannot be joined and 4 for an output the run will not touch.
    int status;
    std::string inOut;                  // in standard output
    std::string inErr;                  // in standard error
    std::vector<std::string> outAfter;  // out/ afterwards
    bool replaced;                      // out/there.avi holds the join
  } cases[] = {
      {"help", "--help", false, 0, "vuvide --join -o OUTPUT", "", {}, false},
      {"version", "--version", false, 0, "Kestova VID Uzaru Vuvide V1.5\n", "", {}, false},
      {"list",
       "--list-profiles",
       false,
       0,
       "ASF - Advanced Systems Format\nAVI - MPEG-4 + MP3\n",
       "",
       {},
       false},
      {"a good join",
       "--join -o out/joined a.mp4 b.mp4",
       false,
       0,
       app.path() + "out/joined.avi\n",
       "Joining",
       {"joined.avi"},
       false},
      {"a missing input",
       "--join -o out/joined a.mp4 gone.mp4",
       false,
       3,
       "",
       "gone.mp4\" cannot be joined",
       {},
       false},
      {"the output is an input",
       "--join --overwrite -o a.mp4 --profile 'MP4 - MPEG-4 + AAC' a.mp4 b.mp4",
       false,
       4,
       "",
       "is the same file as the input",
       {},
       false},
      {"an existing output",
       "--join -o out/there a.mp4 b.mp4",
       true,
       4,
       "",
       "\"" + existing + "\" exists and is kept. Give --overwrite",
       {"there.avi"},
       false},
      {"an existing output, --keep",
       "--join --keep -o out/there.avi a.mp4 b.mp4",
       true,
       4,
       "",
       "exists and is kept",
       {"there.avi"},
       false},
      {"an existing output, --overwrite",
       "--join --overwrite -o out/there.avi a.mp4 b.mp4",
       true,
       0,
       existing + "\n",
       "The joining is completed successfully.",
       {"there.avi"},
       true},
      {"an existing output, --rename",
       "--join --rename -o out/there.avi a.mp4 b.mp4",
       true,
       0,
       app.path() + "out/there_1.avi\n",
       "",
       {"there.avi", "there_1.avi"},
       false},
      {"a wrong option",
       "--join --colour red -o out/x.avi a.mp4 b.mp4",
       false,
       2,
       "",
       "unknown option \"--colour\"",
       {},
       false},
      {"a size the profile lacks",
       "--join --size huge -o out/x.avi a.mp4 b.mp4",
       false,
       2,
       "",
       "640 x 480",
       {},
       false},
  };
  // The cases share one out folder, so each starts by emptying and recreating it; outAfter then
  // lists only what that one command line left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(app.path() + "out");
    fs::create_directories(app.path() + "out");
    // The planted text differs from joined, so the content check below can tell a kept file from a
    // replaced one.
    if (c.outputThere) std::ofstream(existing) << "the user's";
    const Ran ran = Run(c.parameters);
    // Standard error is shown on a mismatch because the reason for an unexpected status is written
    // there.
    EXPECT_EQ(ran.status, c.status) << ran.err;
    // An empty inOut or inErr matches any output, since find of an empty string returns 0; such
    // cases check only the other stream.
    EXPECT_NE(ran.out.find(c.inOut), std::string::npos) << ran.out;
    EXPECT_NE(ran.err.find(c.inErr), std::string::npos) << ran.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(app.path() + "out"))
      names.push_back(entry.path().filename().string());
    // directory_iterator gives no set order, so the names are sorted before being compared with
    // outAfter, which the table writes in sorted order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.outAfter);
    // Only cases that planted the file check its content: replaced ones must hold the join, the
    // others the untouched marker.
    if (c.outputThere) {
      EXPECT_EQ(ReadFile(existing), c.replaced ? joined : "the user's");
    }
    EXPECT_EQ(ReadFile(a).size(), fs::file_size(b));  // the inputs are untouched
  }

  // A failing encoder run: its reason and the log's path, and nothing left.
  WriteFakeScript(app, "chunk Cannot write: disk full\\n\nexit 1\n");
  // Status 5 sets an encoder failure apart from the option and file errors the table checks.
  const Ran failed = Run("--join -o out/failed.avi a.mp4 b.mp4");
  EXPECT_EQ(failed.status, 5);
  EXPECT_NE(failed.err.find("has failed: Cannot write: disk full"), std::string::npos)
      << failed.err;
  // Only the log folder's prefix is matched, so the log file's own name is not fixed by the test.
  EXPECT_NE(failed.err.find("The job's log: " + app.path() + "state/vuvide/logs/"),
            std::string::npos)
      << failed.err;
  EXPECT_FALSE(fs::exists(app.path() + "out/failed.avi"));
}

TEST_F(CliTest, ASignalStopsTheJobAndEndsTheProgramByIt) {
  InstallFakeEncoder(app);
  // The script records its process id in encoder.pid and then hangs, so the join lasts until the
  // signal comes.
  WriteFakeScript(app, "pid encoder.pid\nhang\n");
  const std::string a = MakeClip(app.path() + "a.mp4");
  const std::string b = MakeClip(app.path() + "b.mp4");
  // The program is signalled once its first encoder run has started.
  const Ran ran = Run("--join -o out/joined.avi a.mp4 b.mp4",
                      " & pid=$!; while [ ! -s encoder.pid ]; do sleep 0.05; done; "
                      "kill -TERM $pid; wait $pid");
  // A shell reports a process ended by a signal as 128 plus the signal number, so this status
  // shows the program ended by SIGTERM itself.
  EXPECT_EQ(ran.status, 128 + SIGTERM) << ran.err;
  EXPECT_NE(ran.err.find("The Coversion is canceled."), std::string::npos) << ran.err;
  // No part of the joined output is left in out after the cancellation.
  EXPECT_TRUE(fs::is_empty(app.path() + "out"));
  // The encoder went with the job.
  const std::string pid = ReadFile(app.path() + "encoder.pid");
  // A process that has ended has no /proc entry, so its absence shows the encoder did not outlive
  // the program.
  EXPECT_FALSE(fs::exists("/proc/" + pid));
}

}  // namespace
}  // namespace vuvide::test
