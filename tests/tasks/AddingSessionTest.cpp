// The adding session without a window: the "Already Listed" question and its "to all"
// answers, files told together at the end, an operation that joins the running one,
// and a folder whose adding is ended between two files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tasks/AddingSession.h"
#include "tasks/TaskModel.h"
#include "tests/support/Clips.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// Fixture that drives an AddingSession over a TaskModel with its three hooks replaced by
// recorders. Each test can script the duplicate answers and the stop check, then read back what
// was asked and what was told.
class AddingSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One clip serves every test in the program. The process id in its name keeps test programs
    // run side by side from writing the same file.
    clip = new std::string(fs::temp_directory_path() /
                           ("vuvide-addclip-" + std::to_string(getpid()) + ".avi"));
    ClipSpec spec;
    spec.seconds = 1;
    MakeClip(*clip, spec);
  }
  static void TearDownTestSuite() {
    fs::remove(*clip);
    delete clip;
  }

  AddingSessionTest() {
    std::string pattern = (fs::temp_directory_path() / "vuvide-adding-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is handed over as writable
    // data. A failure throws, so no test runs without a folder of its own. The folder ends in a
    // slash so names can simply be appended.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder = pattern + "/";
    AddingHooks hooks;
    hooks.askDuplicate = [this](const std::string& path, bool offerAll) {
      questions.push_back({path, offerAll});
      // When no scripted answer is left the hook answers Yes, so a test that expects no question
      // still adds everything if one comes.
      const DuplicateAnswer answer = answers.empty() ? DuplicateAnswer::Yes : answers.front();
      if (!answers.empty()) answers.pop_front();
      return answer;
    };
    // If the test sets no keepGoing, the session is always told to carry on.
    hooks.keepGoing = [this] { return keepGoing ? keepGoing() : true; };
    hooks.tellSkipped = [this](const std::vector<SkippedFile>& files) { told.push_back(files); };
    session = std::make_unique<AddingSession>(tasks, std::move(hooks));
  }
  ~AddingSessionTest() override { fs::remove_all(folder); }

  std::string Clip(const std::string& name) const {
    // The copy overwrites, so a test may copy the same name twice; every copy is the one-second
    // clip.
    fs::copy_file(*clip, folder + name, fs::copy_options::overwrite_existing);
    return folder + name;
  }
  std::string Text(const std::string& name) const {
    std::ofstream(folder + name) << "not a video\n";
    return folder + name;
  }
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (int i = 0; i < tasks.Count(); ++i) {
      ltvItemData record;
      // Only the caption part is read, and that part carries the path.
      tasks.ReadRow(i, kPartCaption, record);
      paths.push_back(record.Path);
    }
    return paths;
  }

  struct Question {
    std::string path;
    bool offerAll;
  };

  static std::string* clip;
  std::string folder;
  TaskModel tasks;
  std::unique_ptr<AddingSession> session;
  std::deque<DuplicateAnswer> answers;
  std::vector<Question> questions;
  std::vector<std::vector<SkippedFile>> told;
  std::function<bool()> keepGoing;
};
std::string* AddingSessionTest::clip = nullptr;

TEST_F(AddingSessionTest, AnswersToAFolderOfListedFiles) {
  struct Case {
    std::vector<DuplicateAnswer> answers;
    int questions;
    int rowsAfter;  // 3 listed, then the folder's 3 files again
  };
  const Case cases[] = {
      {{DuplicateAnswer::YesToAll}, 1, 6},
      {{DuplicateAnswer::NoToAll}, 1, 3},
      {{DuplicateAnswer::No, DuplicateAnswer::YesToAll}, 2, 5},
      {{DuplicateAnswer::Yes, DuplicateAnswer::No, DuplicateAnswer::Yes}, 3, 5},
  };
  const std::vector<std::string> files{Clip("a.avi"), Clip("b.avi"), Clip("c.avi")};
  for (const Case& c : cases) {
    // Each case starts from the same three listed rows, so rowsAfter minus 3 is the number of
    // folder files added again. For example, No then YesToAll skips the first copy and adds the
    // other two: 3 + 2 = 5.
    tasks.Clear();
    session->AddFiles(files);
    ASSERT_EQ(tasks.Count(), 3);
    // Adding to an empty list raises no question, so only the folder's questions are counted.
    questions.clear();
    answers.assign(c.answers.begin(), c.answers.end());
    session->AddFolder(folder);
    EXPECT_EQ(static_cast<int>(questions.size()), c.questions);
    EXPECT_EQ(tasks.Count(), c.rowsAfter);
    // "to all" is offered while more listed files are to come.
    for (std::size_t i = 0; i < questions.size(); ++i)
      EXPECT_EQ(questions[i].offerAll, i + 1 < files.size()) << i;
  }
  // A "to all" answer holds for its operation only.
  tasks.Clear();
  // This is a lone duplicate with nothing after it, so the question comes without "to all", and No
  // leaves a single row.
  session->AddFiles({files[0]});
  questions.clear();
  answers = {DuplicateAnswer::No};
  session->AddFiles({files[0]});
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_FALSE(questions[0].offerAll);
  EXPECT_EQ(Paths(), std::vector<std::string>{files[0]});
}

TEST_F(AddingSessionTest, SkippedFilesAreToldOnceAtTheEnd) {
  const std::string good = Clip("good.avi");
  const std::string bad = Text("bad.avi");
  // An operation started between two files of the folder joins it.
  bool joined = false;
  // The first stop check adds a missing file and a text file while the folder is still being
  // added. The session takes them into the running operation instead of starting another.
  keepGoing = [&] {
    if (!joined) {
      joined = true;
      session->AddFiles({folder + "gone.avi", Text("worse.mp4")});
    }
    return true;
  };
  session->AddFolder(folder);
  EXPECT_EQ(Paths(), std::vector<std::string>{good});
  ASSERT_EQ(told.size(), 1u);
  // All three skipped files come in one report, with the joined operation's two files before the
  // folder's bad.avi.
  ASSERT_EQ(told[0].size(), 3u);
  EXPECT_EQ(told[0][0].path, folder + "gone.avi");
  EXPECT_EQ(told[0][1].path, folder + "worse.mp4");
  EXPECT_EQ(told[0][2].path, bad);
  for (const SkippedFile& file : told[0]) EXPECT_FALSE(file.reason.empty());
  EXPECT_FALSE(session->Running());
}

TEST_F(AddingSessionTest, AFolderEndsWhenTheWindowSaysSo) {
  Clip("a.avi");
  Clip("b.avi");
  int calls = 0;
  // The first check returns true (calls is 1) and the second returns false (calls is 2). So a.avi
  // is added and b.avi is never reached, and a file not reached is not reported as skipped.
  keepGoing = [&] { return ++calls < 2; };
  session->AddFolder(folder);
  EXPECT_EQ(Paths(), std::vector<std::string>{folder + "a.avi"});
  EXPECT_TRUE(told.empty());
}

TEST_F(AddingSessionTest, NamesTakeFoldersAndSupportedFilesOnly) {
  fs::create_directory(folder + "dir");
  fs::copy_file(*clip, folder + "dir/x.avi");
  const std::string mp4 = Clip("y.mp4");
  const std::string notes = Text("notes.txt");
  // AddNames takes the folder's x.avi and the .mp4. It drops notes.txt and the missing gone.avi
  // without telling them, whereas AddFiles in the test above reports gone.avi.
  session->AddNames({folder + "dir", notes, mp4, folder + "gone.avi"});
  EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "dir/x.avi", mp4}));
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace vuvide::test
