// The termination signals against the real program code in a process of its own: the
// driver runs the window with a job on the fake encoder, and the test signals it in the
// middle of a run, or while it waits for the user.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/IniFile.h"
#include "tests/engine/FakeEncoderScript.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempAppDir.h"

extern char** environ;

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// How long a driver may take for anything at all: only a driver that hangs reaches it.
constexpr auto kPatience = std::chrono::minutes(2);

// Waits until path exists or the driver has ended; true when the file came.
bool WaitForFile(const std::string& path, pid_t driver) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!fs::exists(path)) {
    int status = 0;
    if (waitpid(driver, &status, WNOHANG) == driver) return false;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Waits for the driver's end and gives its wait status; a driver that does not end is
// killed, and the status then says so.
int WaitForEnd(pid_t driver) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  while (waitpid(driver, &status, WNOHANG) != driver) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(driver, SIGKILL);
      waitpid(driver, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

bool ProcessGone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(SignalTest, TheSignalsEndAJobAsStopDoesAndCloseTheProgramAsTheUserWould) {
  const std::string conversion = FakeBanner() + "chunk Pos:   5.0s\\r\noutput\n";
  const std::string hanging = "partial\npid encoder-pid\ntouch running\nhang\n";
  const struct {
    const char* what;
    const char* mode;
    int signal;
    std::vector<std::string> scripts;  // of the encoder's runs, in order
    const char* marker;                // appears once the moment to signal has come
    bool toGroup = false;  // to the driver's whole process group, as a terminal's Ctrl+C
  } cases[] = {
      {"SIGTERM during the join", "job", SIGTERM, {conversion, conversion, hanging}, "running"},
      {"SIGINT during a conversion", "job", SIGINT, {conversion, hanging}, "running"},
      {"SIGHUP while the window waits", "idle", SIGHUP, {}, "ready"},
      {"Ctrl+C in the terminal during the join",
       "job",
       SIGINT,
       {conversion, conversion, hanging},
       "running",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempAppDir app;
    app.copyShippedProfiles();
    InstallFakeEncoder(app);
    for (std::size_t run = 0; run < c.scripts.size(); ++run)
      WriteFakeScript(app, c.scripts[run], static_cast<int>(run));
    for (const char* input : {"in/clip 0.wmv", "in/clip 1.wmv"}) app.write(input, "a video");
    const std::string output = app.write("out/holiday.wmv", "the user's video");
    fs::create_directories(app.path() + "work");
    setenv("XDG_STATE_HOME", (app.path() + "state").c_str(), 1);

    std::string folder = app.path();
    std::string mode = c.mode;
    char* arguments[] = {const_cast<char*>(VUVIDE_SIGNAL_DRIVER), folder.data(), mode.data(),
                         nullptr};
    // The driver starts with the signals' default handling, even where this test was
    // started with some ignored (as a background job is).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // In a process group of its own, as a shell starts a command.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t driver = 0;
    const int spawned =
        posix_spawn(&driver, VUVIDE_SIGNAL_DRIVER, nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);
    const bool cameToTheMoment = WaitForFile(app.path() + c.marker, driver);
    if (cameToTheMoment) kill(c.toGroup ? -driver : driver, c.signal);
    const int status = WaitForEnd(driver);
    ASSERT_TRUE(cameToTheMoment) << "the moment to signal never came";

    // The encoder was killed and reaped, and the job's files went with it.
    if (fs::exists(app.path() + "encoder-pid")) {
      const pid_t encoder = std::stoi(ReadFile(app.path() + "encoder-pid"));
      EXPECT_TRUE(ProcessGone(encoder));
      if (!ProcessGone(encoder)) kill(encoder, SIGKILL);
    }
    // It ended, by the signal it was sent, once it had done what the signal asks.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_TRUE(fs::is_empty(app.path() + "work"));
    // The user's output is as it was, and nothing lies beside it.
    EXPECT_EQ(ReadFile(output), "the user's video");
    std::vector<std::string> outFolder;
    for (const auto& entry : fs::directory_iterator(app.path() + "out"))
      outFolder.push_back(entry.path().filename().string());
    EXPECT_EQ(outFolder, std::vector<std::string>{"holiday.wmv"});
    // The job's log says why it stopped.
    if (c.mode == std::string("job")) {
      std::string log;
      for (const auto& entry : fs::directory_iterator(app.path() + "state/vuvide/logs"))
        log += ReadFile(entry.path().string());
      EXPECT_NE(log.find("Stopped: the program was asked to end by a signal."), std::string::npos)
          << log;
      EXPECT_EQ(log.find("failed"), std::string::npos) << log;
    }
    // The window closed as the user closes it: the preferences are stored.
    EXPECT_EQ(ReadIniString(app.preferences(), "Main", "Output File", "<missing>"),
              c.mode == std::string("job") ? output : "");
  }
}

}  // namespace
}  // namespace vuvide::test
