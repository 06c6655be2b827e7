// The output's file: nothing under the output's name until the run is complete, an existing
// output replaced in one step, and no partial file left by a failure or a stop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/PartialOutput.h"
#include "encoder/Failure.h"
#include "encoder/OutputFile.h"
#include "tests/support/ReadFile.h"

namespace vuvide::encoder {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vuvide-output-file-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const std::string& name) const { return test::ReadFile(dir_ / name); }
  static void Write(const OutputFile& file, const std::string& text) {
    ASSERT_EQ(write(file.fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  fs::path dir_;
};

TEST(PartialOutputPath, LiesBesideTheOutputHidden) {
  EXPECT_EQ(PartialOutputPath("/v/out put/joined.mp4"), "/v/out put/.joined.mp4.part");
  EXPECT_EQ(PartialOutputPath("/joined.mp4"), "/.joined.mp4.part");
  EXPECT_EQ(PartialOutputPath("joined.mp4"), ".joined.mp4.part");
}

// Whether the folder's file system makes unnamed files (overlayfs before Linux 6.6 and
// NFS do not); asked of the system itself, not of the code under test.
bool MakesUnnamedFiles(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

TEST_F(OutputFileTest, HasNoNameUntilCommittedAndThenReplacesTheOldFile) {
  const std::string path = (dir_ / "out.avi").string();
  std::ofstream(path) << "old";
  if (!MakesUnnamedFiles(dir_)) GTEST_SKIP() << "the temp folder's file system has no O_TMPFILE";
  {
    OutputFile file(path);
    EXPECT_FALSE(file.named());
    Write(file, "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.avi"});
    EXPECT_EQ(Read("out.avi"), "old");
    file.Commit();
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.avi"});
  EXPECT_EQ(Read("out.avi"), "new");
}

TEST_F(OutputFileTest, LeavesNothingWhenNotCommitted) {
  const std::string path = (dir_ / "out.avi").string();
  for (const bool unnamed : {false, true}) {
    if (unnamed && !MakesUnnamedFiles(dir_))
      GTEST_SKIP() << "the temp folder's file system has no O_TMPFILE";
    {
      OutputFile file(path, unnamed);
      Write(file, "partial");
      EXPECT_EQ(Names(),
                unnamed ? std::vector<std::string>{} : std::vector<std::string>{".out.avi.part"});
    }
    EXPECT_TRUE(Names().empty()) << unnamed;
  }
  // An existing output stays as it was.
  std::ofstream(path) << "old";
  { OutputFile file(path, false); }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.avi"});
  EXPECT_EQ(Read("out.avi"), "old");
}

TEST_F(OutputFileTest, NamedPartialFileIsRenamedOnCommit) {
  const std::string path = (dir_ / "out.avi").string();
  std::ofstream(dir_ / ".out.avi.part") << "left by a killed run";
  OutputFile file(path, false);
  EXPECT_TRUE(file.named());
  Write(file, "done");
  file.Commit();
  EXPECT_EQ(Names(), std::vector<std::string>{"out.avi"});
  EXPECT_EQ(Read("out.avi"), "done");
}

TEST_F(OutputFileTest, NamesTheFileAndTheSystemsReasonWhenItCannotWrite) {
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {(dir_ / "missing" / "out.avi").string(), "No such file or directory"},
      {dir_.string(), "Is a directory"},
  };
  for (const auto& c : cases) {
    try {
      OutputFile file(c.path);
      ADD_FAILURE() << c.path;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.what(), "Cannot write \"" + c.path + "\": " + c.reason);
      EXPECT_EQ(failure.exitCode(), kExitOutput);
    }
  }
}

TEST_F(OutputFileTest, TerminationRemovesThePartialFile) {
  const std::string path = (dir_ / "out.avi").string();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      InstallCleanupHandlers();
      OutputFile file(path, false);
      [[maybe_unused]] auto n = write(ready[1], "x", 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(Names(), std::vector<std::string>{".out.avi.part"});
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_TRUE(Names().empty()) << signal;
  }
}

}  // namespace
}  // namespace vuvide::encoder
