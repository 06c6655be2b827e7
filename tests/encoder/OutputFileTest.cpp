// The output's file: nothing under the output's name until the run is complete, never in
// place of another file, and no partial file left by a failure or a stop.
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

TEST(PartialOutputPath, IsAShortHiddenNameBesideTheOutput) {
  const std::string partial = PartialOutputPath("/v/out put/joined.mp4");
  EXPECT_EQ(partial.rfind("/v/out put/.asapi-", 0), 0u) << partial;
  EXPECT_TRUE(IsPartialOutputName(partial.substr(partial.rfind('/') + 1))) << partial;
  EXPECT_EQ(PartialOutputPath("joined.mp4"), PartialOutputPath("joined.mp4"));
  EXPECT_NE(PartialOutputPath("joined.mp4"), PartialOutputPath("joined.avi"));
  // As long whatever the output's name: a name at the file system's limit has one too.
  EXPECT_EQ(PartialOutputPath(std::string(255, 'n')).size(), PartialOutputPath("a").size());
}

// Whether the folder's file system makes unnamed files (overlayfs before Linux 6.6 and
// NFS do not); asked of the system itself, not of the code under test.
bool MakesUnnamedFiles(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Two runs, as of two copies of the joiner, finish the same output: the first takes the
// name, the second keeps its file aside and says where; nothing is replaced or lost. So
// too for a file of the user's that appeared during the run, and for a name at the file
// system's limit.
TEST_F(OutputFileTest, NeverPutsItsFileInPlaceOfAnother) {
  for (const bool unnamed : {true, false}) {
    if (unnamed && !MakesUnnamedFiles(dir_)) continue;
    for (const std::string& name : {std::string("out.avi"), std::string(251, 'n') + ".avi"}) {
      SCOPED_TRACE(std::to_string(unnamed) + " " + std::to_string(name.size()));
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      const std::string path = (dir_ / name).string();
      OutputFile second(path, unnamed);
      Write(second, "second");
      if (unnamed) {
        OutputFile first(path, unnamed);
        Write(first, "first");
        first.Commit();
      } else {
        // Two runs never write one partial file: the second is refused at once.
        EXPECT_THROW(OutputFile(path, false), Failure);
        std::ofstream(path) << "first";
      }
      try {
        second.Commit();
        ADD_FAILURE() << "the second run replaced the first one's file";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.exitCode(), kExitNameTaken);
        const std::string kept = KeptOutputOf(failure.what());
        EXPECT_EQ(failure.what(), KeptOutputReason(path, kept));
        EXPECT_EQ(fs::path(kept).parent_path(), dir_);
        EXPECT_EQ(test::ReadFile(kept), "second");
      }
      EXPECT_EQ(Read(name), "first");
      EXPECT_EQ(Names().size(), 2u);
    }
  }
}

TEST_F(OutputFileTest, LeavesNothingWhenNotCommitted) {
  const std::string path = (dir_ / "out.avi").string();
  for (const bool unnamed : {false, true}) {
    if (unnamed && !MakesUnnamedFiles(dir_))
      GTEST_SKIP() << "the temp folder's file system has no O_TMPFILE";
    {
      OutputFile file(path, unnamed);
      Write(file, "partial");
      EXPECT_EQ(Names(), unnamed ? std::vector<std::string>{}
                                 : std::vector<std::string>{
                                       fs::path(PartialOutputPath(path)).filename().string()});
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
  std::ofstream(PartialOutputPath(path)) << "left by a killed run";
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
    EXPECT_EQ(Names(),
              std::vector<std::string>{fs::path(PartialOutputPath(path)).filename().string()});
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_TRUE(Names().empty()) << signal;
  }
}

}  // namespace
}  // namespace vuvide::encoder
