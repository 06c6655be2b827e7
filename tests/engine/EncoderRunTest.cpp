// One encoder run against the scripted fake encoder, through the real process runner:
// the progress reading, the warnings, the arguments, the kill and the event loop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <csignal>
#include <filesystem>

#include "engine/CommandLine.h"
#include "engine/EncoderProcess.h"
#include "engine/EncoderRun.h"
#include "engine/ProcessRunner.h"
#include "engine/Progress.h"
#include "tests/engine/FakeEncoderScript.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

class EncoderRunTest : public ::testing::Test {
 protected:
  EncoderRunTest() {
    InstallFakeEncoder(app);
    log.Open(app.path() + "logs/");
  }

  RunEnd RunLine(const std::string& line, const EncoderRun::ProgressStep& step) {
    return run.Run(encoder, line, step);
  }
  // Runs the encoder with a step that records every figure text it is given.
  bool Run(const std::string& script, std::vector<std::string>& figures,
           const std::string& line = " \"in.avi\"") {
    WriteFakeScript(app, script);
    return RunLine(line, [&](const std::string& figure) { figures.push_back(figure); }).started;
  }

  TempAppDir app;
  std::string encoder = app.path() + "asapi.dll";
  ProcessRunner runner;
  JobLog log;
  EncoderRun run{runner, log};
};

TEST_F(EncoderRunTest, TwentyChunksOrFewerGiveNoFigure) {
  std::vector<std::string> figures;
  EXPECT_TRUE(Run(FakeBanner(), figures));
  EXPECT_TRUE(figures.empty());
  EXPECT_TRUE(Run(FakeBanner() + "chunk Pos:   3.0s\n", figures));
  EXPECT_EQ(figures, std::vector<std::string>{"   3.0"});
}

TEST_F(EncoderRunTest, CutsEachChunkAsItArrives) {
  std::vector<std::string> figures;
  const std::string script = FakeBanner() +
                             "chunk Pos:   1.0s   30f\\rPos:   1.1s   33f\\r\n"  // first counts
                             "chunk A-V: 0.01 no figure\n"                       // keeps it
                             "chunk Pos:   2.0\n"                                // no "s": empty
                             "chunk Pos: \t 2.5 s  75f\\r\n"                     // blanks around
                             "chunk Pos:   3.0\\0s  90f\\r\n"  // zero byte ends text
                             "chunk junk\\0Pos:   9.0s\n"      // figure after zero
                             "chunk Pos:1000.5s 1f\\r\n";
  EXPECT_TRUE(Run(script, figures));
  const std::vector<std::string> expected = {"   1.0", "   1.0", "", " \t 2.5 ", "", "", "1000.5"};
  EXPECT_EQ(figures, expected);
  EXPECT_EQ(run.PositionText(), "1000.5");
  std::vector<std::optional<double>> numbers;
  for (const auto& figure : figures) numbers.push_back(ParseFigure(figure));
  EXPECT_EQ(numbers, (std::vector<std::optional<double>>{1.0, 1.0, std::nullopt, 2.5, std::nullopt,
                                                         std::nullopt, 1000.5}));
}

TEST_F(EncoderRunTest, ARunThatCannotStartReturnsFalse) {
  bool called = false;
  const auto step = [&](const std::string&) { called = true; };
  encoder = app.path() + "missing/asapi.dll";
  const RunEnd end = RunLine(" x", step);
  EXPECT_FALSE(end.started);
  EXPECT_EQ(end.startError, "No such file or directory");
  encoder = app.write("not-a-program.dll", "text, not executable");
  EXPECT_FALSE(RunLine(" x", step).started);
  std::filesystem::create_directory(app.path() + "a-folder.dll");
  encoder = app.path() + "a-folder.dll";
  EXPECT_FALSE(RunLine(" x", step).started);
  EXPECT_FALSE(called);
  run.Terminate();  // nothing to terminate: no effect
}

TEST_F(EncoderRunTest, ArgumentsReachTheEncoderIntact) {
  const std::vector<std::string> names = {"/tmp/with blank.avi", "/tmp/\"quoted\" name.avi",
                                          R"(/tmp/back\slash\)", "/tmp/ünïcødé 日本.avi",
                                          "-leading-dash.avi",   "",
                                          "tab\there",           "a\\\"b"};
  std::string line;
  for (const auto& name : names) line += " " + QuoteArgument(name);
  line += "  -oac mp3lame -vf scale=640:480";
  std::vector<std::string> figures;
  ASSERT_TRUE(Run("", figures, line));
  std::vector<std::string> expected = names;
  for (const char* word : {"-oac", "mp3lame", "-vf", "scale=640:480"}) expected.push_back(word);
  EXPECT_EQ(FakeRunArguments(app, 0), expected);
}

TEST_F(EncoderRunTest, TheEncoderGetsNoneOfTheProgramsOpenFiles) {
  // A file the program holds open without close-on-exec, as a stream it writes to.
  const int held = ::open(app.write("held.txt", "").c_str(), O_WRONLY);
  ASSERT_GE(held, 3);
  std::vector<std::string> figures;
  EXPECT_TRUE(Run("fd " + std::to_string(held) + " held-in-encoder\n", figures));
  ::close(held);
  EXPECT_EQ(ReadFile(app.path() + "held-in-encoder"), "closed");
}

TEST_F(EncoderRunTest, TerminateMidRunEndsTheRunThroughTheFailedRead) {
  int calls = 0;
  WriteFakeScript(app, FakeBanner() + "chunk Pos:   1.0s\nhang\ntouch survived\n");
  const RunEnd end = RunLine(" x", [&](const std::string&) {
    ++calls;
    run.Terminate();
  });
  EXPECT_TRUE(end.started);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(std::filesystem::exists(app.path() + "survived"));
  // The run has reaped the process: it died by the kill, and no zombie is left.
  EXPECT_TRUE(WIFSIGNALED(end.waitStatus));
  EXPECT_EQ(WTERMSIG(end.waitStatus), SIGKILL);
  EXPECT_FALSE(end.Succeeded());
  // Terminating again after the run does nothing.
  run.Terminate();
}

TEST_F(EncoderRunTest, KilledProcessIsReportedAsKilled) {
  EncoderProcess process;
  ASSERT_TRUE(process.Start("/bin/sleep", {"30"}));
  process.Terminate();
  char buffer[16];
  EXPECT_EQ(process.Read(buffer, sizeof buffer), 0u);
  process.FinishRun();
  const pid_t pid = process.Pid();
  process.Reap();
  EXPECT_TRUE(WIFSIGNALED(process.WaitStatus()));
  EXPECT_EQ(WTERMSIG(process.WaitStatus()), SIGKILL);
  // The id is released now; a later terminate must not signal whatever gets it.
  process.Terminate();
  EXPECT_FALSE(process.Started());
  EXPECT_GT(pid, 0);
}

TEST_F(EncoderRunTest, TheWindowAnswersWhileTheEncoderIsQuiet) {
  // The encoder waits, without writing anything, for a file that only a timer of the
  // window creates: the run can end only if events are handled during the wait.
  int ticks = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) app.write("go", "x");
  });
  timer.start();
  std::vector<std::string> figures;
  EXPECT_TRUE(Run(FakeBanner() + "waitfile go\nchunk Pos:   2.0s\n", figures));
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(figures, std::vector<std::string>{"   2.0"});
}

TEST_F(EncoderRunTest, AnErrorInTheProgressStepIsIgnoredForThatChunk) {
  std::vector<std::string> seen;
  WriteFakeScript(app, FakeBanner() + "chunk Pos:   1.0s\nchunk Pos:   2.0s\n");
  EXPECT_TRUE(RunLine(" x", [&](const std::string& figure) {
                seen.push_back(figure);
                if (seen.size() == 1) throw std::runtime_error("display failed");
              }).started);
  EXPECT_EQ(seen, (std::vector<std::string>{"   1.0", "   2.0"}));
}

TEST_F(EncoderRunTest, WarningLinesAreCollectedAndAreNoReason) {
  // A warning split over two reads, a line that only mentions the word, the encoder's
  // reason for failing, and a last warning without its line end.
  WriteFakeScript(app, FakeBanner() +
                           "chunk Warning: \"a.avi\": a damaged pic\n"
                           "chunk ture was skipped at 12.3 s\\nPos:   1.0s\\rNo Warning: here\\n\n"
                           "chunk Cannot write \"out.mp4\": No space left on device\\n\n"
                           "chunk Warning: \"b.avi\": the subtitle stream was dropped\n"
                           "exit 1\n");
  const RunEnd end = RunLine(" x", [](const std::string&) {});
  EXPECT_EQ(end.warnings,
            (std::vector<std::string>{"\"a.avi\": a damaged picture was skipped at 12.3 s",
                                      "\"b.avi\": the subtitle stream was dropped"}));
  EXPECT_EQ(end.reason, "Cannot write \"out.mp4\": No space left on device");
  EXPECT_FALSE(end.Succeeded());
}

}  // namespace
}  // namespace vuvide::test
