// The job without a window and without a process: the scripted encoder run plays each
// run's outcome, and the tests look at what the job reports and what it leaves on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "core/PartialOutput.h"
#include "engine/Job.h"
#include "engine/JobCommands.h"
#include "engine/JobLog.h"
#include "tests/engine/ScriptedRunner.h"
#include "tests/support/ReadFile.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// A banner of twenty reads, which the progress reading passes over.
std::vector<std::string> Banner() {
  // Each of the twenty lines comes as a read of its own.
  return std::vector<std::string>(20, "MEncoder banner\n");
}

// A run that ends well: the banner, one position line, then 4096 bytes of output, which the tests
// later find as 4096 'v' characters in the joined file.
RunScript Finishing() {
  RunScript run;
  run.chunks = Banner();
  run.chunks.push_back("Pos:   5.0s   150f\r");
  run.outputBytes = 4096;
  return run;
}

// What the job reported, as a window would have shown it.
struct Seen {
  // One status per input row. Each case resets every status to "OK" so that a row the job never
  // touches still reads "OK".
  std::vector<std::string> rows;
  std::vector<JobMessage> messages;
  std::vector<QString> openedFolders;
  int turnOffs = 0;
  int closes = 0;
};

// Each test gets a fresh folder with temp, out and in, two small inputs and a plan. The job runs
// against the scripted runner and records what it reports in seen.
class JobEngineTest : public ::testing::Test {
 protected:
  JobEngineTest() {
    // mkdtemp replaces the XXXXXX in place, so it is handed the string's own buffer.
    std::string pattern = (fs::temp_directory_path() / "vuvide-job-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern + "/";
    fs::create_directories(root + "temp");
    fs::create_directories(root + "out");
    fs::create_directories(root + "in");
    a = root + "in/a clip.mp4";
    b = root + "in/b.mp4";
    std::ofstream(a) << "a video";
    std::ofstream(b) << "another video";
    plan.encoderPath = root + "asapi.dll";
    // Each input is listed as 10 s long; a later case sets lengthSeconds, which is the second
    // value here.
    plan.inputs = {{a, 10}, {b, 10}};
    plan.frameSize = "640:480";
    // The joining options are asked for through a function; one case makes it throw after the
    // conversions to stand for a profile that has gone away.
    plan.joinOptions = [] { return std::string(" -ovc lavc"); };
    plan.tempDir = root + "temp";
    // The fallback folder is not made here, so a job that falls back to it must make it itself.
    plan.fallbackTempFolder = root + "fallback/";
    plan.output = root + "out/joined.mp4";
    plan.outputExtension = ".mp4";
    plan.openFolder = true;
    plan.logFolder = root + "logs/";
    // The product name shows up in the message that asks for a re-install when the encoder cannot
    // start.
    plan.productName = "Kestova VID Uzaru Vuvide";
    seen.rows.assign(plan.inputs.size(), "OK");
    // at() throws for a row outside the inputs, so a status for a row that does not exist fails
    // the test.
    QObject::connect(&job, &Job::rowStatusChanged, [this](int row, const QString& status) {
      seen.rows.at(static_cast<std::size_t>(row)) = status.toStdString();
    });
    QObject::connect(&job, &Job::told,
                     [this](const JobMessage& message) { seen.messages.push_back(message); });
    QObject::connect(&job, &Job::openFolderRequested,
                     [this](const QString& folder) { seen.openedFolders.push_back(folder); });
    QObject::connect(&job, &Job::turnOffRequested, [this] { ++seen.turnOffs; });
    QObject::connect(&job, &Job::closeRequested, [this] { ++seen.closes; });
  }
  // The error code form of remove_all keeps the destructor from throwing when a folder cannot be
  // removed.
  ~JobEngineTest() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  bool TempFolderEmpty() const { return fs::is_empty(root + "temp"); }
  // Log names begin with their date and time, so sorting them by name sorts them by age.
  std::vector<std::string> Logs() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(plan.logFolder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root;
  std::string a, b;  // the inputs
  JobPlan plan;
  ScriptedRunner runner;
  // runner is declared before job, so it is already constructed when job takes it.
  Job job{runner};
  Seen seen;
};

// Every outcome a job can have, one per case: the rows' statuses, the message, whether an output
// is left, and the job's end state.
TEST_F(JobEngineTest, EveryOutcomeEndsAsItReallyWent) {
  RunScript cannotRead;
  cannotRead.chunks = Banner();
  cannotRead.chunks.push_back("Cannot read \"" + b +
                              "\": Invalid data found when processing input\n");
  cannotRead.exitCode = 1;
  RunScript killed = Finishing();
  killed.outputBytes = 1000;
  // A run that ends by SIGKILL, which the expected message reports as signal 9.
  killed.hang = false;
  killed.signal = SIGKILL;
  RunScript writesNothing = Finishing();
  writesNothing.outputBytes = 0;
  RunScript truncated;
  truncated.chunks = Banner();
  truncated.chunks.push_back("Pos:   2.0s    60f\r");
  truncated.chunks.push_back("Cannot write \"x\": No space left on device\n");
  truncated.outputBytes = 2048;
  // The run writes straight to the final name, not under the partial name, so a cut file lies in
  // the output's place.
  truncated.writesInPlace = true;
  truncated.exitCode = 1;
  RunScript cannotStart;
  cannotStart.cannotStart = true;

  // One case: the scripts in the order the runs take them, the expected statuses of the two rows,
  // the parts the message must contain, whether the output exists afterwards, and the job's end
  // state.
  const struct {
    const char* what;
    std::vector<RunScript> runs;
    std::vector<std::string> rows;
    std::vector<std::string> inMessage;  // empty: the success message
    bool outputLeft;
    int state;
    bool optionsFail = false;  // the joining options cannot be had after the conversions
  } cases[] = {
      {"finished",
       {Finishing(), Finishing(), Finishing()},
       {"Complete", "Complete"},
       {},
       true,
       jsIdle},
      {"a conversion exits non-zero",
       {Finishing(), cannotRead},
       {"Waiting for joining", "Failed"},
       {"The conversion of \"" + b + "\" has failed: Cannot read \"" + b +
        "\": Invalid data found when processing input"},
       false,
       jsStopped},
      {"the join is killed mid-run",
       {Finishing(), Finishing(), killed},
       {"Failed", "Failed"},
       {"The joining into \"" + root + "out/joined.mp4\" has failed",
        "the encoder program was killed by signal 9"},
       false,
       jsIdle},
      {"a conversion writes nothing",
       {writesNothing},
       {"Failed", "OK"},
       {"The conversion of \"" + a + "\" has failed: the encoder program wrote no file"},
       false,
       jsStopped},
      {"the join writes a truncated file",
       {Finishing(), Finishing(), truncated},
       {"Failed", "Failed"},
       {"has failed: Cannot write \"x\": No space left on device"},
       false,
       jsIdle},
      {"an input went away before its run",
       {Finishing(), Finishing(), Finishing()},
       {"Waiting for joining", "Failed"},
       {"The conversion of \"" + b +
        "\" has failed: the file cannot be read: No such file or directory."},
       false,
       jsStopped},
      {"the encoder cannot start",
       {cannotStart},
       {"Failed", "OK"},
       {"Error. Please re-install Kestova VID Uzaru Vuvide\n\nThe encoder program \"" + root +
        "asapi.dll\" cannot be started: No such file or directory."},
       false,
       jsStopped},
      {"the profile went away during the conversions",
       {Finishing(), Finishing()},
       {"Failed", "Failed"},
       {"The joining into \"" + root + "out/joined.mp4\" has failed: The profile cannot be loaded"},
       false,
       jsIdle,
       true},
  };
  // The cases share one fixture and one job, so everything a case can change is set again before
  // each run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // b is written again because the case that removes it would otherwise leave it missing for the
    // cases after it.
    std::ofstream(b) << "another video";
    seen = Seen{};
    seen.rows.assign(plan.inputs.size(), "OK");
    runner.scripts.assign(c.runs.begin(), c.runs.end());
    fs::remove(plan.output);
    // The function refers to the current case and is replaced on every pass, before the case it
    // refers to ends.
    plan.joinOptions = [&c]() -> std::string {
      if (c.optionsFail) throw std::runtime_error("The profile cannot be loaded");
      return " -ovc lavc";
    };
    // A single-shot connection fires only once, so b is removed after the first conversion only.
    // The second conversion then finds its input gone: row 0 waits for joining and row 1 fails.
    if (std::string(c.what) == "an input went away before its run")
      QObject::connect(
          &runner, &EncoderRunner::finished, &job, [this] { fs::remove(b); },
          Qt::SingleShotConnection);

    // Run returns only when the job has ended, so all the checks below look at the finished job.
    job.Run(plan);

    EXPECT_EQ(seen.rows, c.rows);
    // Every outcome, good or bad, ends in exactly one message.
    ASSERT_EQ(seen.messages.size(), 1u);
    const JobMessage& message = seen.messages[0];
    if (c.inMessage.empty()) {
      EXPECT_EQ(message.text, "The joining is completed successfully.");
      EXPECT_EQ(message.kind, JobMessage::Kind::Information);
      EXPECT_EQ(seen.openedFolders, std::vector<QString>{QString::fromStdString(root + "out/")});
    } else {
      for (const std::string& part : c.inMessage)
        EXPECT_TRUE(message.text.contains(QString::fromStdString(part)))
            << message.text.toStdString() << "\nlacks: " << part;
      EXPECT_NE(message.kind, JobMessage::Kind::Information);
      EXPECT_FALSE(message.text.contains("success"));
      // The message says where the log is, and the log is there.
      EXPECT_FALSE(message.logPath.isEmpty());
      EXPECT_TRUE(message.text.contains(message.logPath));
      EXPECT_TRUE(fs::exists(message.logPath.toStdString()));
      EXPECT_TRUE(seen.openedFolders.empty());  // no completion action on a failure
    }
    EXPECT_EQ(seen.turnOffs, 0);
    EXPECT_EQ(seen.closes, 0);
    EXPECT_EQ(fs::exists(plan.output), c.outputLeft);
    // No partial file may be left beside the output, whichever way the run ended.
    EXPECT_FALSE(fs::exists(encoder::PartialOutputPath(plan.output)));
    // The log keeps the head and the tail of a run's output, not all of it.
    EXPECT_LT(fs::file_size(job.LogPath()), JobLog::kOutputHead + 2 * JobLog::kOutputTail);
    // The job's folder of intermediates is gone after every outcome.
    EXPECT_TRUE(TempFolderEmpty());
    EXPECT_EQ(job.State(), c.state);
    EXPECT_FALSE(job.InProgress());
    EXPECT_FALSE(job.ClockRunning());
  }
}

// Every file in folder (names only, sorted), sub-folders shown with a trailing "/".
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// However the job ends, the inputs and the user's other files in out/ keep their bytes, and only
// the name the join was given changes.
TEST_F(JobEngineTest, NoInputOrExistingFileChangesWhateverBecomesOfTheJoin) {
  // The runner calls whenHanging for a run that hangs, and here that is a Stop, so this run is
  // stopped while it writes its file.
  RunScript stopped = Finishing();  // Stop comes while it writes its file
  stopped.hang = true;
  RunScript failing = Finishing();
  failing.chunks.push_back("Cannot write the output: Input/output error\n");
  failing.exitCode = 1;
  RunScript killed = Finishing();
  killed.signal = SIGKILL;
  RunScript inPlaceKilled = killed;  // an encoder that writes straight to the name
  inPlaceKilled.writesInPlace = true;
  // What every finished join leaves in its file: the 4096 bytes of Finishing.
  const std::string joined = std::string(4096, 'v');  // what a finished join writes
  // A folder shaped like one of the job's own, used as the output's folder in one case. At the end
  // it must still be there and still empty.
  fs::create_directories(root + "temp/vuvide-jobs/job-Ab12Cd");
  // root/linked/b.mp4 is b under another path, so the job must compare files, not path strings.
  fs::create_directory_symlink(root + "in", root + "linked");

  const struct {
    const char* what;
    std::string output;
    bool rename;
    // Only names inside out/; each of these files holds "the user's " and its name.
    std::vector<std::string> existing;  // files of the user's in out/ before the job
    std::vector<RunScript> runs;
    std::vector<std::string> outAfter;  // what out/ holds afterwards
    std::string written;                // the file that holds the join; empty for none
    std::string inMessage;
  } cases[] = {
      {"output is an input", a, false, {}, {}, {}, "", "is the same file as the input \"" + a},
      {"output is an input through a linked folder",
       root + "linked/b.mp4",
       false,
       {},
       {},
       {},
       "",
       "is the same file as the input \"" + b},
      {"output is an input, rename choice",
       a,
       true,
       {},
       {},
       {},
       "",
       "is the same file as the input \"" + a},
      {"output in a folder of intermediates",
       root + "temp/vuvide-jobs/job-Ab12Cd/joined.mp4",
       false,
       {},
       {},
       {},
       "",
       "lies in a folder of intermediate files"},
      {"existing output, overwrite",
       root + "out/joined.mp4",
       false,
       {"joined.mp4"},
       {Finishing(), Finishing(), Finishing()},
       {"joined.mp4"},
       "joined.mp4",
       "completed successfully"},
      {"existing output, rename",
       root + "out/joined.mp4",
       true,
       {"joined.mp4"},
       {Finishing(), Finishing(), Finishing()},
       {"joined.mp4", "joined_1.mp4"},
       "joined_1.mp4",
       "completed successfully"},
      {"existing output and _1, rename",
       root + "out/joined.mp4",
       true,
       {"joined.mp4", "joined_1.mp4"},
       {Finishing(), Finishing(), Finishing()},
       {"joined.mp4", "joined_1.mp4", "joined_2.mp4"},
       "joined_2.mp4",
       "completed successfully"},
      {"existing output, Stop mid-join",
       root + "out/joined.mp4",
       false,
       {"joined.mp4"},
       {Finishing(), Finishing(), stopped},
       {"joined.mp4"},
       "",
       "The Joining is canceled."},
      {"existing output, the join fails",
       root + "out/joined.mp4",
       false,
       {"joined.mp4"},
       {Finishing(), Finishing(), failing},
       {"joined.mp4"},
       "",
       "Input/output error"},
      {"existing output, the join is killed",
       root + "out/joined.mp4",
       false,
       {"joined.mp4"},
       {Finishing(), Finishing(), killed},
       {"joined.mp4"},
       "",
       "killed by signal 9"},
      {"existing output and _1, rename, Stop mid-join",
       root + "out/joined.mp4",
       true,
       {"joined.mp4", "joined_1.mp4"},
       {Finishing(), Finishing(), stopped},
       {"joined.mp4", "joined_1.mp4"},
       "",
       "The Joining is canceled."},
      {"no output before, killed while writing straight to it",
       root + "out/joined.mp4",
       false,
       {},
       {Finishing(), Finishing(), inPlaceKilled},
       {},
       "",
       "killed by signal 9"},
  };
  // Each run that hangs is stopped by the job's own Stop, as if a user pressed it mid-run.
  runner.whenHanging = [this] { job.Stop(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root + "out");
    fs::create_directories(root + "out");
    // The files that must end with exactly these bytes: both inputs always, plus every file the
    // user had in out/.
    std::map<std::string, std::string> kept{{a, "a video"}, {b, "another video"}};
    for (const std::string& name : c.existing) kept[root + "out/" + name] = "the user's " + name;
    for (const auto& [path, content] : kept) std::ofstream(path, std::ios::binary) << content;
    // The file the join lands in is left out of the check, since its bytes are replaced with the
    // joined ones.
    if (!c.written.empty()) kept.erase(root + "out/" + c.written);
    seen = Seen{};
    seen.rows.assign(plan.inputs.size(), "OK");
    runner.arguments.clear();
    runner.scripts.assign(c.runs.begin(), c.runs.end());
    plan.output = c.output;
    plan.renameExisting = c.rename;

    job.Run(plan);

    // The cases that refuse the output list no runs, so the runner must not have been started even
    // once.
    EXPECT_EQ(runner.arguments.size(), c.runs.size());  // a refused output: nothing runs
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_TRUE(seen.messages[0].text.contains(QString::fromStdString(c.inMessage)))
        << seen.messages[0].text.toStdString();
    for (const auto& [path, content] : kept) EXPECT_EQ(ReadFile(path), content) << path;
    EXPECT_EQ(Names(root + "out"), c.outAfter);
    if (!c.written.empty()) {
      EXPECT_EQ(ReadFile(root + "out/" + c.written), joined);
    }
    // Only the folder of job folders stays in temp; the job's own folder went with the job and the
    // planted one stayed empty.
    EXPECT_EQ(Names(root + "temp"), std::vector<std::string>{"vuvide-jobs/"});
    EXPECT_TRUE(fs::is_empty(root + "temp/vuvide-jobs/job-Ab12Cd"));
    EXPECT_FALSE(job.InProgress());
  }
}

// Intermediates are made in a folder of the job's own, so files in the temp folder that are named
// like intermediates, and even used as inputs or as the output, are left alone.
TEST_F(JobEngineTest, IntermediatesLiveInTheJobsOwnFolderBesideTheUsersFiles) {
  // The user's own files in the temp folder, two of them named as intermediates are,
  // and the inputs among them; the output too, named like a third intermediate.
  const std::string temp = root + "temp/";
  std::map<std::string, std::string> users{{temp + "0.avi", "the user's 0.avi"},
                                           {temp + "1.avi", "the user's 1.avi"}};
  for (const auto& [path, content] : users) std::ofstream(path, std::ios::binary) << content;
  // Two inputs are the user's files temp/0.avi and temp/1.avi, and the output temp/2.avi has an
  // intermediate's name too.
  plan.inputs = {{temp + "0.avi", 10}, {temp + "1.avi", 10}, {b, 10}};
  plan.output = temp + "2.avi";
  seen.rows.assign(3, "OK");

  // Stopped during the second conversion, then run to its end.
  RunScript stopped = Finishing();
  stopped.hang = true;
  runner.whenHanging = [this] { job.Stop(); };
  runner.scripts = {Finishing(), stopped};
  job.Run(plan);
  // The hook is cleared, so the second job runs to its end.
  runner.whenHanging = nullptr;
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].text, "The Coversion is canceled.");
  // After the Stop only the user's two files are in temp: no intermediates and no job folder.
  EXPECT_EQ(Names(temp), (std::vector<std::string>{"0.avi", "1.avi"}));

  // Four runs: three conversions and the join.
  runner.scripts = {Finishing(), Finishing(), Finishing(), Finishing()};
  job.Run(plan);
  ASSERT_EQ(seen.messages.size(), 2u);
  EXPECT_EQ(seen.messages[1].text, "The joining is completed successfully.");
  // Each run wrote into a folder of the job's own inside the temp folder.
  const std::string folder = fs::path(runner.arguments.back()[2]).parent_path().string() + "/";
  // rfind with position 0 returns 0 only when folder starts with the prefix.
  EXPECT_EQ(folder.rfind(temp + "vuvide-jobs/job-", 0), 0u) << folder;
  EXPECT_EQ(runner.arguments.back()[0], folder + "0.avi");
  for (const auto& [path, content] : users) EXPECT_EQ(ReadFile(path), content) << path;
  EXPECT_EQ(ReadFile(temp + "2.avi"), std::string(4096, 'v'));
  EXPECT_EQ(Names(temp), (std::vector<std::string>{"0.avi", "1.avi", "2.avi"}));
}

// A job clears out the folders of earlier jobs that died. Of the planted folders only job-Crash1
// goes; each of the others stands for a case that must be kept.
TEST_F(JobEngineTest, FoldersOfJobsThatNeverEndedGoWhenTheNextJobStarts) {
  const std::string jobs = root + "temp/vuvide-jobs/";
  const auto fiveMinutesAgo = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  // Plants a job folder with a marker that names the current user and one intermediate; old sets
  // the intermediate, the marker and then the folder itself five minutes back.
  const auto plant = [&](const std::string& name, bool old) {
    fs::create_directories(jobs + name);
    std::ofstream(jobs + name + "/.vuvide-job") << "vuvide job folder\nuser " << ::geteuid();
    std::ofstream(jobs + name + "/0.avi") << "an intermediate";
    if (!old) return;
    fs::last_write_time(jobs + name + "/0.avi", fiveMinutesAgo);
    fs::last_write_time(jobs + name + "/.vuvide-job", fiveMinutesAgo);
    fs::last_write_time(jobs + name, fiveMinutesAgo);
  };
  plant("job-Crash1", true);   // its job died with the program
  plant("job-Held12", true);   // the job of another copy, still running
  plant("job-Young1", false);  // just made by a copy that has not locked it yet
  plant("job-user", true);     // the user's, named otherwise
  // A long conversion of a copy whose lock could not be had: its file is being written.
  plant("job-Busy12", true);
  // Appending gives 0.avi a new modification time while its folder stays five minutes old, as for
  // a file still being written.
  std::ofstream(jobs + "job-Busy12/0.avi", std::ios::app) << " and more";
  fs::last_write_time(jobs + "job-Busy12", fiveMinutesAgo);
  fs::create_directories(root + "elsewhere");
  std::ofstream(root + "elsewhere/keep.avi") << "the user's";
  std::ofstream(root + "elsewhere/.vuvide-job") << "vuvide job folder\nuser " << ::geteuid();
  // A link named like a job folder that points to a folder of the user's with a marker in it. The
  // link must be kept, and so must the file it leads to.
  fs::create_directory_symlink(root + "elsewhere", jobs + "job-Link12");
  fs::last_write_time(root + "elsewhere", fiveMinutesAgo);
  // An exclusive lock on the folder, held for the whole job, as a running copy of the program
  // holds one.
  const int held = ::open((jobs + "job-Held12").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  runner.scripts = {Finishing(), Finishing(), Finishing()};
  job.Run(plan);
  ::close(held);

  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].text, "The joining is completed successfully.");
  // job-Crash1, the one old, marked and unlocked folder, is the only one gone.
  EXPECT_EQ(Names(jobs), (std::vector<std::string>{"job-Busy12/", "job-Held12/", "job-Link12/",
                                                   "job-Young1/", "job-user/"}));
  EXPECT_EQ(ReadFile(root + "elsewhere/keep.avi"), "the user's");
  EXPECT_EQ(ReadFile(jobs + "job-Held12/0.avi"), "an intermediate");
}

// A Stop that comes after the join's run has ended changes nothing: the job reports success, the
// old file is replaced, and only the turning off is left out.
TEST_F(JobEngineTest, AStopThatComesAfterTheJoinHasFinishedTellsItAsDone) {
  // The encoder has named the joined file, replacing the old one, when the Stop comes.
  std::ofstream(plan.output) << "the user's old video";
  plan.turnOff = true;
  int runs = 0;
  // The third run to end is the join, so the Stop comes once its file is written.
  runner.whenEnded = [&] {
    if (++runs == 3) job.Stop();
  };
  runner.scripts = {Finishing(), Finishing(), Finishing()};
  job.Run(plan);

  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].text, "The joining is completed successfully.");
  EXPECT_EQ(ReadFile(plan.output), std::string(4096, 'v'));
  EXPECT_EQ(seen.rows, (std::vector<std::string>{"Complete", "Complete"}));
  // The plan asked for the computer to be turned off, but a Stop suppresses it even when the join
  // has already finished.
  EXPECT_EQ(seen.turnOffs, 0);  // the user asked for a stop, not for the computer off
  EXPECT_EQ(seen.closes, 0);
  EXPECT_TRUE(TempFolderEmpty());
  EXPECT_EQ(job.State(), jsIdle);
  EXPECT_FALSE(job.InProgress());
}

TEST_F(JobEngineTest, AFailedJoinTakesNoCompletionActionAtAll) {
  RunScript failing;  // no line of reason: the exit code speaks
  failing.chunks = {"Pos:   1.0s    30f\r"};
  failing.outputBytes = 100;
  failing.exitCode = 2;
  // The join ends with exit code 2 and prints no line that gives a reason.
  runner.scripts = {Finishing(), Finishing(), failing};
  plan.turnOff = true;
  plan.exitProgram = true;
  job.Run(plan);
  EXPECT_EQ(seen.turnOffs, 0);
  EXPECT_EQ(seen.closes, 0);
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_TRUE(seen.messages[0].text.contains("ended with exit code 2"));

  // The same job finishing turns the machine off and closes, without a message.
  seen = Seen{};
  seen.rows.assign(2, "OK");
  runner.scripts = {Finishing(), Finishing(), Finishing()};
  job.Run(plan);
  // On success both completion actions are taken once, and no message is shown.
  EXPECT_EQ(seen.turnOffs, 1);
  EXPECT_EQ(seen.closes, 1);
  EXPECT_TRUE(seen.messages.empty());
}

TEST_F(JobEngineTest, StopBeforeARunCancelsAtOnce) {
  // A Stop that arrives between two rows: the next run never starts.
  RunScript first = Finishing();
  runner.scripts = {first, Finishing(), Finishing()};
  // A second connection next to the fixture's: the Stop comes inside the signal that reports row 0
  // done, before row 1's run begins.
  QObject::connect(&job, &Job::rowStatusChanged, [this](int row, const QString& status) {
    if (row == 0 && status == "Waiting for joining") job.Stop();
  });
  job.Run(plan);
  // Only the first conversion ran.
  EXPECT_EQ(runner.arguments.size(), 1u);
  // Row 1, whose run never started, is marked "Stop".
  EXPECT_EQ(seen.rows, (std::vector<std::string>{"Waiting for joining", "Stop"}));
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].text, "The Coversion is canceled.");
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(JobEngineTest, TheLogHoldsEveryRunAndTheResult) {
  runner.scripts = {Finishing(), Finishing(), Finishing()};
  job.Run(plan);
  const std::string log = ReadFile(job.LogPath());
  ASSERT_EQ(runner.arguments.size(), 3u);
  // Every command line exactly as run, the encoder's output, each exit status.
  const std::string folder = fs::path(runner.arguments[0][2]).parent_path().string() + "/";
  EXPECT_NE(
      log.find("Command line:" + ConversionCommandLine(a, IntermediatePath(folder, 0), "640:480")),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Command line:" +
                     JoiningCommandLine({IntermediatePath(folder, 0), IntermediatePath(folder, 1)},
                                        plan.output, " -ovc lavc")),
            std::string::npos);
  EXPECT_NE(log.find("Pos:   5.0s   150f\r"), std::string::npos);
  // Run 3 is the join, the last of the three runs.
  EXPECT_NE(log.find("Run 3 ended: exit code 0"), std::string::npos);
  EXPECT_NE(log.find("Result at"), std::string::npos);
  EXPECT_NE(log.find("completed: " + plan.output), std::string::npos);
}

TEST_F(JobEngineTest, OnlyTheNewestTwentyLogsAreKept) {
  fs::create_directories(plan.logFolder);
  for (int i = 0; i < 25; ++i) {
    char name[64];
    // The names run from 000000 to 000024 within the same minute, so sorting by name puts them
    // oldest first.
    std::snprintf(name, sizeof name, "job-20000101-0000%02d-000.log", i);
    std::ofstream(plan.logFolder + name) << "old";
  }
  std::ofstream(plan.logFolder + "notes.txt") << "not a log";
  runner.scripts = {Finishing(), Finishing(), Finishing()};
  job.Run(plan);
  const std::vector<std::string> names = Logs();
  // 25 old logs and this job's new one make 26; the newest 20 are kept, next to notes.txt, which
  // is not a log.
  ASSERT_EQ(names.size(), 21u);                             // twenty logs and the other file
  // 26 - 20 = 6 logs go, numbers 00 to 05, so 06 is now the oldest.
  EXPECT_EQ(names.front(), "job-20000101-000006-000.log");  // the oldest six are gone
  // The new log is the newest of the logs; notes.txt sorts after every name that starts with
  // "job-", so the new log comes second to last.
  EXPECT_EQ(fs::path(job.LogPath()).filename().string(), names[names.size() - 2]);
  EXPECT_EQ(names.back(), "notes.txt");
}

TEST_F(JobEngineTest, ATempFolderThatCannotBeWrittenIsToldBeforeAnyRun) {
  // root writes anywhere, so taking write permission away would not block the folder.
  if (geteuid() == 0) {
    // root writes anywhere: a file in the folder's place stands for the unwritable folder.
    fs::remove_all(root + "temp");
    std::ofstream(root + "temp") << "a file";
    // A file at the fallback's place too, so no folder for intermediates can be had.
    std::ofstream(root + "fallback") << "a file";
  } else {
    // Read and enter stay, writing is taken away.
    fs::permissions(root + "temp", fs::perms::owner_read | fs::perms::owner_exec);
  }
  job.Run(plan);
  // The problem is found before any run is started.
  EXPECT_TRUE(runner.arguments.empty());
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_TRUE(seen.messages[0].text.contains("temp")) << seen.messages[0].text.toStdString();
  EXPECT_TRUE(seen.messages[0].text.contains(QString::fromStdString(job.LogPath())));
  EXPECT_EQ(job.State(), jsStopped);
  // Write permission is given back so that the fixture can remove the folder.
  fs::permissions(root + "temp", fs::perms::owner_all, fs::perm_options::replace);
}

// What must never happen to the user's files, whatever else happens around a job: each
// case sets the scene, runs one job, and names every file that must be there afterwards
// (byte for byte), every file that must not, and the message.
TEST_F(JobEngineTest, NothingIsLostAndNothingWaitsForEver) {
  // Each case runs one job with the plan restored, then checks the named files, the message, the
  // partial name, the log's size and that no job folder of this job is left.
  const std::string temp = root + "temp/";
  const std::string jobs = temp + "vuvide-jobs/";
  const std::string out = root + "out/joined.mp4";
  const std::string renamed = root + "out/joined_1.mp4";
  const std::string joined(4096, 'v');
  const std::string theirs = "the other copy's joined video";
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  // A job folder as the program leaves it when it dies, made some minutes ago.
  const auto plantJobFolder = [&](const std::string& name, uid_t owner,
                                  const std::vector<std::string>& files) {
    const std::string folder = jobs + name + "/";
    fs::create_directories(folder);
    std::ofstream(folder + ".vuvide-job") << "vuvide job folder\nuser " << owner << "\n";
    for (const std::string& file : files) std::ofstream(folder + file) << "left: " + file;
    for (const auto& entry : fs::directory_iterator(folder)) fs::last_write_time(entry, longAgo);
    fs::last_write_time(folder, longAgo);
  };
  // Another copy of the program names its result joined.mp4 while this job's join runs.
  const auto otherCopyFinishes = [&](const std::string& output) {
    if (output == out) std::ofstream(out) << theirs;
  };
  // A run that reports it wrote 30.000 s, for an input whose listed length may differ.
  const auto cutRun = [&] {
    RunScript run = Finishing();
    run.chunks.push_back("\nWrote \"x\": 30.000 s, 900 frames, 4096 bytes\n");
    return run;
  };
  RunScript silent;
  // A run with no output at all that never ends, cut short only by the job's silence limit.
  silent.hang = true;  // writes nothing and never ends
  // A damaged input that decodes without end, warning all the while.
  RunScript endless = Finishing();
  endless.chunks.assign(
      2500, "Warning: \"b\": a damaged picture was skipped" + std::string(3000, '.') + "\n");
  const std::vector<std::string> banner = Banner();
  endless.chunks.insert(endless.chunks.begin(), banner.begin(), banner.end());
  endless.chunks.push_back("Pos: 100.0s  3000f\r");
  endless.hang = true;

  const uid_t me = ::geteuid();
  // 251 characters plus ".mp4" make a name of 255 bytes.
  const std::string longName = root + "out/" + std::string(251, 'n') + ".mp4";
  const std::string usersClip = temp + "vuvide-videos/clip.mp4";
  const std::string usersNotes = jobs + "job-Notes1/notes.txt";

  using Files = std::map<std::string, std::optional<std::string>>;  // nullopt: absent
  const struct Case {
    const char* what;
    std::function<void()> scene;
    std::vector<RunScript> runs;
    Files after;
    std::string message;  // the job's message holds this
  } cases[] = {
      {"a user's vuvide-xxxxxx folder beside a stale job folder",
       [&] {
         // A folder of the user's in temp, beside the folder of job folders and old as well; it
         // must be kept.
         fs::create_directories(temp + "vuvide-videos");
         std::ofstream(usersClip) << "the user's clip";
         fs::last_write_time(temp + "vuvide-videos", longAgo);
         // Of the three planted job folders only job-Stale1 goes; the one holding notes.txt and
         // the one without a marker stay.
         plantJobFolder("job-Stale1", me, {"0.avi", "1.avi"});
         plantJobFolder("job-Notes1", me, {"0.avi", "notes.txt"});
         plantJobFolder("job-NoMrk1", me, {"0.avi"});
         fs::remove(jobs + "job-NoMrk1/.vuvide-job");
       },
       {Finishing(), Finishing(), Finishing()},
       {{usersClip, "the user's clip"},
        {jobs + "job-Stale1", std::nullopt},
        {usersNotes, "left: notes.txt"},
        {jobs + "job-NoMrk1/0.avi", "left: 0.avi"},
        {out, joined}},
       "The joining is completed successfully."},
      {"another user's job folder",
       [&] {
         // The marker names another user id; when the tests run as root the folder and marker are
         // also given to uid 65534.
         plantJobFolder("job-Other1", me + 1, {"0.avi"});
         if (me == 0) {  // root can make it truly another user's
           ::chown((jobs + "job-Other1").c_str(), 65534, 65534);
           ::chown((jobs + "job-Other1/.vuvide-job").c_str(), 65534, 65534);
         }
       },
       {Finishing(), Finishing(), Finishing()},
       {{jobs + "job-Other1/0.avi", "left: 0.avi"}, {out, joined}},
       "The joining is completed successfully."},
      {"two jobs race for the name, rename choice",
       [&] {
         // With the rename choice, the job takes joined_1.mp4 when the name has been taken while
         // it ran.
         plan.renameExisting = true;
         runner.beforeNaming = otherCopyFinishes;
       },
       {Finishing(), Finishing(), Finishing()},
       {{out, theirs}, {renamed, joined}},
       "the joined video is \"" + renamed + "\""},
      {"two jobs race for the name, overwrite choice",
       [&] { runner.beforeNaming = otherCopyFinishes; },
       {Finishing(), Finishing(), Finishing()},
       {{out, theirs}, {renamed, joined}},
       "appeared while the joining ran"},
      {"two jobs race for the name, ask me answered no",
       [&] {
         // Told no, the job leaves the other copy's file and names its own result joined_1.mp4.
         plan.askReplaceAppeared = [](const std::string&) { return false; };
         runner.beforeNaming = otherCopyFinishes;
       },
       {Finishing(), Finishing(), Finishing()},
       {{out, theirs}, {renamed, joined}},
       "appeared while the joining ran"},
      {"two jobs race for the name, ask me answered yes",
       [&] {
         // Told yes for exactly the output's name, the job replaces the other copy's file and
         // makes no joined_1.mp4.
         plan.askReplaceAppeared = [&](const std::string& asked) { return asked == out; };
         runner.beforeNaming = otherCopyFinishes;
       },
       {Finishing(), Finishing(), Finishing()},
       {{out, joined}, {renamed, std::nullopt}},
       "The joining is completed successfully."},
      {"an existing output the user agreed to replace",
       [&] { std::ofstream(out) << "the user's old video"; },
       {Finishing(), Finishing(), Finishing()},
       {{out, joined}, {renamed, std::nullopt}},
       "The joining is completed successfully."},
      {"an input cut after it was added",
       [&] { plan.inputs[1].lengthSeconds = 90; },
       {Finishing(), cutRun()},
       {{out, std::nullopt}},
       "The conversion of \"" + b +
           "\" has failed: only 30.0 s of it could be read, but it "
           "was 90.0 s long when it was added"},
      {"an input changed after it was added is probed again",
       [&] {
         // A changed stamp and a probe that now gives 30 s, which matches what cutRun reports, so
         // the same short read is accepted and the job finishes with three runs.
         plan.inputs[1].lengthSeconds = 20;
         plan.inputs[1].stamp = FileStamp{1, 1};
         plan.probeLength = [](const std::string&) { return 30.0; };
       },
       {Finishing(), cutRun(), Finishing()},
       {{out, joined}},
       "The joining is completed successfully."},
      {"a silent encoder",
       [&] { plan.silenceLimitMs = 200; },
       {silent},
       {{out, std::nullopt}},
       "The conversion of \"" + a +
           "\" has failed: the encoder program wrote nothing for 0.2 s "
           "and was stopped"},
      {"an input that decodes without end",
       [] {},
       {Finishing(), endless},
       {{out, std::nullopt}},
       "The conversion of \"" + b +
           "\" has failed: the file goes on past its length of 10.0 s "
           "(at 100.0 s), so it is damaged"},
      {"a pipe in an input's place",
       [&] {
         // A named pipe in b's place: the job refuses it before any run.
         fs::remove(b);
         ::mkfifo(b.c_str(), 0600);
       },
       {},
       {{out, std::nullopt}},
       "\"" + b + "\" is not a file."},
      {"a 255-byte output name",
       [&] { plan.output = longName; },
       {Finishing(), Finishing(), Finishing()},
       {{longName, joined}},
       "The joining is completed successfully."},
  };

  // Scenes change the plan, so each case starts from this copy.
  const JobPlan original = plan;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plan = original;
    // The hook from a race case would otherwise fire in the cases after it.
    runner.beforeNaming = nullptr;
    seen = Seen{};
    seen.rows.assign(plan.inputs.size(), "OK");
    // temp and out/ are emptied and made again, so no folder or file from a case is seen by the
    // next.
    for (const std::string& folder : {temp, root + "out/"}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    // b is removed before it is written, since a case leaves a pipe in its place.
    fs::remove(b);
    std::ofstream(b) << "another video";
    c.scene();
    runner.scripts.assign(c.runs.begin(), c.runs.end());

    job.Run(plan);

    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_TRUE(seen.messages[0].text.contains(QString::fromStdString(c.message)))
        << seen.messages[0].text.toStdString();
    for (const auto& [path, content] : c.after) {
      EXPECT_EQ(fs::exists(path), content.has_value()) << path;
      if (content) {
        EXPECT_EQ(ReadFile(path), *content) << path;
      }
    }
    // Checked at the output the plan held for this case, since one case changes it.
    EXPECT_FALSE(fs::exists(encoder::PartialOutputPath(plan.output)));
    // The log keeps the head and the tail of a run's output, not all of it.
    EXPECT_LT(fs::file_size(job.LogPath()), JobLog::kOutputHead + 2 * JobLog::kOutputTail);
    // The job's own folder is gone; only what was there before may be left.
    for (const auto& entry : fs::directory_iterator(fs::exists(jobs) ? jobs : temp))
      EXPECT_FALSE(fs::exists(entry.path() / ".vuvide-job") &&
                   fs::last_write_time(entry.path()) > longAgo)
          << entry.path();
    EXPECT_FALSE(job.InProgress());
  }
}

}  // namespace
}  // namespace vuvide::test

// The QCoreApplication is created before any test runs and lives until RUN_ALL_TESTS returns, so
// every job the tests make has one.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
