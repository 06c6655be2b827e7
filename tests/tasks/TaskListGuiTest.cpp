// The task list in the running main window: every way of adding rows, the duplicate
// question, moving, removing, opening, the popup menu, the keys and the columns.
#include <unistd.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Failure.h"
#include "tests/support/Clips.h"
#include "tests/support/GuiTest.h"
#include "widgets/PathElision.h"

namespace vuvide::test {
namespace {
namespace fs = std::filesystem;

// Fixture for the running main window. It shares one two-second clip across the suite and gives
// each test a fresh temporary folder for the files it adds, drops or lists.
class TaskListGuiTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    clip = new std::string(fs::temp_directory_path() /
                           ("vuvide-taskclip-" + std::to_string(getpid()) + ".avi"));
    ClipSpec spec;
    spec.seconds = 2;
    MakeClip(*clip, spec);
  }
  static void TearDownTestSuite() {
    fs::remove(*clip);
    delete clip;
  }

  TaskListGuiTest() {
    std::string pattern = (fs::temp_directory_path() / "vuvide-tasklist-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place. A failure throws, so no test runs without its own
    // folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder = pattern + "/";
  }
  ~TaskListGuiTest() override {
    // The program is released before its test folder is removed.
    program.reset();
    fs::remove_all(folder);
  }

  // A copy of the test clip under folder (names may hold sub-folders).
  std::string Clip(const std::string& relative) const {
    const fs::path target = fs::path(folder) / relative;
    // Parent folders are created first, so names such as "dir/sub/y.avi" work. The copy
    // overwrites, so a name may be reused.
    fs::create_directories(target.parent_path());
    fs::copy_file(*clip, target, fs::copy_options::overwrite_existing);
    return target.string();
  }
  // A file that is no media file.
  std::string Text(const std::string& relative) const {
    const fs::path target = fs::path(folder) / relative;
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "not a video\n";
    return target.string();
  }

  QTreeView& list() { return *ui().ltvTask; }
  int Rows() { return list().model()->rowCount(); }
  // What the list shows in a row's column.
  QString Cell(int row, int column) { return list().model()->index(row, column).data().toString(); }
  bool IsSelected(int row) { return list().selectionModel()->isRowSelected(row); }
  void SelectRow(int row) {
    // This adds the whole row to the selection and keeps earlier selected rows, so calls can build
    // a scattered selection.
    list().selectionModel()->select(list().model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  void SetListBarEnabled(bool enabled) {
    // The four buttons are set directly, so a test can start from a known state and then check
    // that an action switched them.
    for (QToolButton* b : {ui().tbtnRemove, ui().tbtnClear, ui().tbtnUp, ui().tbtnDown})
      b->setEnabled(enabled);
  }
  // Clicks a list bar button, whatever state the test left it in.
  void Press(QToolButton* button) {
    // A disabled QToolButton ignores click(), so the button is enabled first.
    button->setEnabled(true);
    button->click();
  }
  // The captions of all rows, top to bottom.
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (int i = 0; i < Rows(); ++i) paths.push_back(Cell(i, 0).toStdString());
    return paths;
  }
  std::vector<bool> Selected() {
    std::vector<bool> flags;
    for (int i = 0; i < Rows(); ++i) flags.push_back(IsSelected(i));
    return flags;
  }
  void Select(std::initializer_list<int> rows) {
    list().clearSelection();
    for (int row : rows) SelectRow(row);
  }
  bool ListBarEnabled() {
    const bool enabled = ui().tbtnRemove->isEnabled();
    // The state is read from Remove, and each of the other three must agree with it.
    for (QToolButton* b : {ui().tbtnClear, ui().tbtnUp, ui().tbtnDown})
      EXPECT_EQ(b->isEnabled(), enabled) << "the list bar buttons go together";
    return enabled;
  }
  // Files dropped onto the main window through its real drop handling. The paths go
  // as a file manager sends them: their bytes percent-encoded, whatever the encoding.
  void Drop(const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths)
      urls << QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"),
                                QUrl::StrictMode);
    data.setUrls(urls);
    // A drop always follows a drag that entered the window and was accepted there.
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&main(), &enter);
    // The ASSERT returns from this helper only, and the drop is then not sent.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&main(), &drop);
    // Lets the work the drop queued run to its end before the test looks at the rows.
    ProcessEvents();
  }
  // Rows whose path is the name only, without probing, for the ordering tests.
  void PutRows(const std::vector<std::string>& names) {
    for (const auto& name : names) {
      ltvItemData record;
      record.Path = name;
      record.StatusText() = "OK";
      // The tenth text marks each row with its own path, so tests can see that hidden texts stay
      // with their rows when rows move or come back.
      record.Texts[9] = "spare of " + name;
      // Rows are appended straight into the model, with no probe and no duplicate question.
      main().Tasks().Append(record);
    }
  }

  static std::string* clip;
  std::string folder;
};
std::string* TaskListGuiTest::clip = nullptr;

TEST_F(TaskListGuiTest, EveryNewRowShowsPathLengthSizeAndOk) {
  const std::string path = Clip("a.avi");
  Start({QString::fromStdString(path)});
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 0).toStdString(), path);
  EXPECT_EQ(Cell(0, 1), "00:00:02");
  EXPECT_EQ(Cell(0, 2), "320x240");
  EXPECT_EQ(Cell(0, 3), "OK");
  ltvItemData record;
  main().Tasks().ReadRow(0, kPartWholeRow, record);
  EXPECT_EQ(record.Path, path);
  EXPECT_EQ(record.BaseName(), "a");
  EXPECT_DOUBLE_EQ(record.LengthSeconds(), 2);
  // Only the four shown columns are filled. From index 4 on the texts are empty, and every number
  // after the length is -1.
  for (int n = 4; n < kSubItemCount; ++n) EXPECT_EQ(record.Texts[static_cast<size_t>(n)], "");
  for (size_t k = 1; k < record.Numbers.size(); ++k) EXPECT_EQ(record.Numbers[k], -1);
  // With a row in the list the panltvTask panel is hidden, whereas the empty list in a later test
  // shows it.
  EXPECT_FALSE(ui().panltvTask->isVisible());
  EXPECT_TRUE(ListBarEnabled());
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(TaskListGuiTest, CommandLineAddsExistingSupportedFilesAndFolders) {
  const std::string mpeg = Clip("a.mpeg");
  Clip("dir/x.avi");
  Clip("dir/sub/y.avi");
  Clip("rel.avi");
  const fs::path before = fs::current_path();
  // The working folder is switched so "./rel.avi" resolves to folder + "rel.avi", then switched
  // back before any check.
  fs::current_path(folder);
  Start({QString::fromStdString(mpeg), QString::fromStdString(Clip("b.flv")),
         QString::fromStdString(Text("c.txt")), QString::fromStdString(folder + "dir"),
         QString::fromStdString(folder + "missing.avi"), "./rel.avi", ""});
  fs::current_path(before);
  // a.mpeg, the folder's own x.avi and rel.avi are added. Nothing is added for b.flv, c.txt, the
  // missing file, the empty argument or dir/sub/y.avi, and none of them raises a message.
  EXPECT_EQ(Paths(), (std::vector<std::string>{mpeg, folder + "dir/x.avi", folder + "rel.avi"}));
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(ListBarEnabled());
}

TEST_F(TaskListGuiTest, ListFileNamesTheEntriesAndStaysInPlace) {
  const std::string first = Clip("one.avi");
  Clip("dir/x.MPG");
  const std::string blanks = Clip("with blanks.avi");
  const std::string list = folder + "Clip.TMP";
  // A first argument ending in .TMP is read as a list of names, one per CRLF line. The blank line
  // and the missing file are passed over, the folder line adds its x.MPG, and the later
  // command-line argument is ignored.
  std::ofstream(list) << first << "\r\n"
                      << folder << "dir\r\n"
                      << folder << "gone.avi\r\n\r\n"
                      << blanks << "\r\n";
  Start({QString::fromStdString(list), QString::fromStdString(Clip("ignored.avi"))});
  EXPECT_EQ(Paths(), (std::vector<std::string>{first, folder + "dir/x.MPG", blanks}));
  EXPECT_TRUE(fs::exists(list));
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(TaskListGuiTest, UnreadableListFileAddsNothingAndStartUpGoesOn) {
  // The list file does not exist. Nothing is added, not even a.avi after it, yet the window shows
  // and accepts drops.
  Start({QString::fromStdString(folder + "gone.tmp"), QString::fromStdString(Clip("a.avi"))});
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(main().isVisible());
  EXPECT_TRUE(ui().panltvTask->isVisible());
  EXPECT_TRUE(main().acceptDrops());
  EXPECT_TRUE(ListBarEnabled());  // enabled from the start, even with an empty list
}

TEST_F(TaskListGuiTest, EveryWayOfAddingGoesOnPastFilesItCannotAddAndTellsThemAtTheEnd) {
  // A folder the adding cannot wholly take: a text named as a video, a video whose
  // name is no UTF-8, a video the user may not read (root reads everything); beside it
  // a name that is no UTF-8 and a folder the user may not list.
  const bool rootReadsAll = geteuid() == 0;
  const std::string f = folder + "f/";
  const std::string a = Clip("f/a.avi"), e = Clip("f/e.avi"), d = Clip("f/d.avi");
  fs::permissions(d, fs::perms::none);
  Text("f/b.avi");
  Clip("f/c\xE9.avi");
  const std::string good = Clip("good.avi"), later = Clip("later.avi");
  const std::string notes = Text("notes.avi");
  const std::string oddName = Clip("odd\xFF\xFE.avi");
  const std::string oddLine =
      "\"" + folder + "odd\\xFF\\xFE.avi\" has a name that is not valid UTF-8.";
  // A folder the user may not list: told as an unreadable file is.
  const std::string locked = folder + "locked";
  const std::string inLocked = Clip("locked/in.avi");
  fs::permissions(locked, fs::perms::none);
  // The destructor gives the locked folder its permissions back even when an ASSERT leaves the
  // test early, so the fixture can still remove the folder.
  const struct Unlock {
    std::string path;
    ~Unlock() { fs::permissions(path, fs::perms::owner_all); }
  } unlock{locked};
  std::vector<std::string> lockedRows, lockedLines;
  if (rootReadsAll)
    lockedRows.push_back(inLocked);
  else
    lockedLines.push_back("\"" + locked + "\" cannot be read: Permission denied.");
  // The link points at its own name, so opening it fails with the system's too-many-links error.
  fs::create_symlink("loop.avi", folder + "loop.avi");
  const std::string notAVideo = "\" is not a video: '' is not a valid floating point value.";
  std::vector<std::string> inFolder{a, e};
  std::vector<std::string> folderLines{
      "\"" + f + "b.avi" + notAVideo,
      "\"" + f + "c\\xE9.avi\" has a name that is not valid UTF-8."};
  if (rootReadsAll)
    inFolder.insert(inFolder.begin() + 1, d);
  else
    folderLines.push_back("\"" + d + "\" cannot be read: Permission denied.");
  const auto join = [](std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  // The command line and a drop name all of them.
  const std::vector<std::string> mixedRows =
      join(join(join({good}, inFolder), lockedRows), {later});
  const std::vector<std::string> mixedLines =
      join(join(join({"\"" + notes + notAVideo}, folderLines), {oddLine}), lockedLines);

  // chosen is captured by value because the argument dies once addDir returns, while the returned
  // callback runs later from the table.
  const auto addDir = [&](const std::string& chosen) {
    return [&, chosen] {
      Start();
      shell.browseFolderAnswers = {QString::fromStdString(chosen)};
      Dispatch([&] { ui().tbtnAddDir->click(); });
    };
  };

  const struct {
    const char* way;
    std::function<void()> add;
    std::vector<std::string> rows;
    std::vector<std::string> lines;
  } cases[] = {
      {"command line",
       [&] {
         Start(std::vector<std::string>{good, notes, folder + "f", oddName, locked, later});
       },
       mixedRows, mixedLines},
      {"Add Dir", addDir(f), inFolder, folderLines},
      {"Add Dir, a folder it cannot list", addDir(locked), lockedRows, lockedLines},
      {"drop",
       [&] {
         Start();
         Drop({good, notes, folder + "f", oddName, locked, later});
       },
       mixedRows, mixedLines},
      {"Add Files, taken second to last, then first",
       [&] {
         Start();
         shell.openFilesAnswers = {{QString::fromStdString(good), QString::fromStdString(notes),
                                    QString::fromStdString(folder + "loop.avi"),
                                    QString::fromStdString(later)}};
         Dispatch([&] { ui().tbtnAddFile->click(); });
       },
       {later, good},
       {"\"" + notes + notAVideo,
        "\"" + folder + "loop.avi\" cannot be read: Too many levels of symbolic links."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    shell.messages.clear();
    c.add();
    EXPECT_EQ(Paths(), c.rows);
    // Only the locked-folder case under root expects no lines.
    if (c.lines.empty()) {  // root, who reads every folder
      EXPECT_TRUE(shell.messages.empty());
      continue;
    }
    // One message at the end, a line for each file, the probe's own words kept.
    ASSERT_EQ(shell.messages.size(), 1u);
    // The heading is singular for one line and plural otherwise. A file whose name is not UTF-8 is
    // shown with its byte as a backslash-x escape, and the probe's message is kept word for word.
    std::string expected = c.lines.size() == 1 ? "This file was not added to the Task List:\n"
                                               : "These files were not added to the Task List:\n";
    for (const std::string& line : c.lines) expected += "\n" + line;
    EXPECT_EQ(shell.messages[0].text.toStdString(), expected);
    EXPECT_EQ(shell.messages[0].caption, "Files Not Added");
    EXPECT_EQ(shell.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(shell.messages[0].owner, &main());
    EXPECT_TRUE(main().isVisible());
    EXPECT_TRUE(ListBarEnabled());
  }
  fs::permissions(d, fs::perms::owner_all);
}

TEST_F(TaskListGuiTest, AddDirAddsTheFolderItselfOnly) {
  // The files added are a.avi and b.MPG, in name order. c.flv is not taken, nor is the hidden
  // .e.avi, nor sub/d.avi, because the folder's sub-folders are not entered.
  for (const char* name : {"c.flv", "b.MPG", "a.avi", ".e.avi", "sub/d.avi"}) Clip(name);
  Start();
  SetListBarEnabled(false);
  // The folder is given without its trailing slash, as a folder dialog returns it.
  shell.browseFolderAnswers = {QString::fromStdString(folder.substr(0, folder.size() - 1))};
  Dispatch([&] { ui().tbtnAddDir->click(); });
  EXPECT_EQ(shell.browseFolderTexts, (std::vector<QString>{"Add a directory to the Task List"}));
  EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "a.avi", folder + "b.MPG"}));
  EXPECT_EQ(main().focusWidget(), &list());
  EXPECT_TRUE(ListBarEnabled());
  EXPECT_FALSE(ui().panltvTask->isVisible());

  // Cancelled, or a folder without inputs: nothing is added, the buttons keep their state.
  Press(ui().tbtnClear);
  // No answer is left queued, so this dialog counts as cancelled. The next one names a folder that
  // does not exist.
  Dispatch([&] { ui().tbtnAddDir->click(); });
  shell.browseFolderAnswers = {QString::fromStdString(folder + "sub/none")};
  Dispatch([&] { ui().AddDirectorys1->trigger(); });
  // Three dialogs were shown in all, and after the Clear the list bar stays off because nothing
  // was added.
  EXPECT_EQ(shell.browseFolderTexts.size(), 3u);
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(ListBarEnabled());
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(TaskListGuiTest, PendingEventsRunBeforeEachFileOfAFolder) {
  Clip("a.avi");
  Clip("b.avi");
  Start();
  int rowsSeen = -1;
  // The zero-delay timer is queued before AddFolder starts. Seeing 0 rows proves queued events run
  // before the first file is added, not only after the folder ends.
  QTimer::singleShot(0, &main(), [&] { rowsSeen = Rows(); });
  main().AddFolder(folder);
  EXPECT_EQ(rowsSeen, 0);
  EXPECT_EQ(Rows(), 2);

  // A window closed between two files ends the adding.
  Press(ui().tbtnClear);
  // Closing the window from a queued event ends the adding before any file is taken.
  QTimer::singleShot(0, &main(), [&] { main().close(); });
  main().AddFolder(folder);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(TaskListGuiTest, DropAddsFoldersAndSupportedFilesOnly) {
  Clip("dir/a.avi");
  Clip("dir/B.wmv");
  Clip("dir/sub/c.avi");
  const std::string mp4 = Clip("single.mp4");
  Start();
  SetListBarEnabled(false);
  // From dir only the top-level a.avi and B.wmv are added, not sub/c.avi. x.flv, notes.txt and the
  // missing name are passed over without a message.
  Drop({folder + "dir", Clip("x.flv"), Text("notes.txt"), mp4, folder + "gone.avi"});
  EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "dir/a.avi", folder + "dir/B.wmv", mp4}));
  EXPECT_FALSE(ui().panltvTask->isVisible());
  EXPECT_TRUE(ListBarEnabled());
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(TaskListGuiTest, DropWhileTheListIsLockedAddsNothing) {
  Start();
  // The list is disabled and the buttons are off before the drop, and the drop changes neither.
  list().setEnabled(false);  // as the job lock leaves it
  SetListBarEnabled(false);
  Drop({Clip("a.avi")});
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(ui().panltvTask->isVisible());
  EXPECT_FALSE(ListBarEnabled());
}

TEST_F(TaskListGuiTest, AwkwardNamesArriveWhole) {
  // The deep path is over 253 bytes in all, which the ASSERT checks, while each of its parts stays
  // under the 255-byte component limit.
  const std::string deep = "deep/" + std::string(60, 'd') + "/" + std::string(60, 'e') + "/";
  const std::vector<std::string> names{"blank name.avi",
                                       "quote\"d 'name'.avi",
                                       "back\\slash.avi",
                                       "Ünïcødé 日本 😀.avi",
                                       "-leading dash.avi",
                                       std::string(246, 'x') + ".avi",
                                       deep + std::string(200, 'y') + ".avi"};
  std::vector<std::string> paths;
  for (const auto& name : names) paths.push_back(Clip(name));
  ASSERT_GT(paths.back().size(), 253u);
  QStringList arguments;
  for (const auto& path : paths) arguments << QString::fromStdString(path);
  Start(arguments);
  Drop(paths);
  std::vector<std::string> expected = paths;
  expected.insert(expected.end(), paths.begin(), paths.end());
  // Every dropped name is listed already: the question comes, and Yes is the default.
  EXPECT_EQ(Paths(), expected);
  // Every dropped name is already listed from the command line, so the drop asks once per file,
  // seven questions for seven names.
  EXPECT_EQ(shell.messages.size(), paths.size());
  for (int i = 0; i < Rows(); ++i) {
    EXPECT_EQ(Cell(i, 2), "320x240") << i;
    EXPECT_EQ(Cell(i, 1), "00:00:02") << i;
  }
}

TEST_F(TaskListGuiTest, AddFilesTakesSecondToLastThenFirst) {
  const std::string x = Clip("x.avi"), y = Clip("y.avi"), z = Clip("z.avi");
  const std::string single = Clip("single.avi");
  Start();
  shell.openFilesAnswers = {
      {QString::fromStdString(x), QString::fromStdString(y), QString::fromStdString(z)},
      {QString::fromStdString(single)},
      {}};
  Dispatch([&] { ui().tbtnAddFile->click(); });
  // Three chosen files are taken from the second to the last, then the first: x, y, z gives y, z,
  // x.
  EXPECT_EQ(Paths(), (std::vector<std::string>{y, z, x}));
  Dispatch([&] { ui().AddFiles1->trigger(); });
  Dispatch([&] { ui().tbtnAddFile->click(); });  // cancelled
  // The empty third answer is a cancelled dialog and adds nothing.
  EXPECT_EQ(Paths(), (std::vector<std::string>{y, z, x, single}));
  ASSERT_EQ(shell.openFilesCalls.size(), 3u);
  EXPECT_TRUE(shell.openFilesCalls[0].multiSelect);
  EXPECT_EQ(shell.openFilesCalls[0].filter, main().OpenDialog1().filter);
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(TaskListGuiTest, DuplicatePathAsksAndYesAddsAgain) {
  const std::string a = Clip("a.avi"), upper = Clip("A.AVI");
  Start({QString::fromStdString(a)});
  shell.messageAnswers = {MsgResult::No, MsgResult::Yes};
  // The first question gets No, leaving one row; the second gets Yes, which adds the same path
  // again.
  main().AddFile(a);
  EXPECT_EQ(Rows(), 1);
  main().AddFile(a);
  EXPECT_EQ(Paths(), (std::vector<std::string>{a, a}));
  ASSERT_EQ(shell.messages.size(), 2u);
  for (const RecordedMessage& m : shell.messages) {
    EXPECT_EQ(m.text, kDuplicateText);
    EXPECT_EQ(m.caption, "Already Listed");
    EXPECT_EQ(m.icon, MsgIcon::Question);
    EXPECT_EQ(m.buttons, MsgButtons::YesNo);
    EXPECT_EQ(m.defaultButton, MsgResult::Yes);
    EXPECT_EQ(m.owner, &main());
  }
  // Letter case makes a different path: no question.
  main().AddFile(upper);
  // Paths are compared with letter case, so A.AVI raises no question.
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(shell.messages.size(), 2u);
}

TEST_F(TaskListGuiTest, NoToADuplicateSkipsOnlyThatFile) {
  Clip("a.avi");
  Clip("b.avi");
  Clip("c.avi");
  Start({QString::fromStdString(folder + "b.avi")});
  shell.messageAnswers = {MsgResult::No};
  // Only b.avi is listed already, so only it is asked about. No skips just that file, while a.avi
  // and c.avi are still added after the existing row.
  main().AddFolder(folder);
  EXPECT_EQ(Paths(),
            (std::vector<std::string>{folder + "b.avi", folder + "a.avi", folder + "c.avi"}));
  EXPECT_EQ(shell.messages.size(), 1u);
}

TEST_F(TaskListGuiTest, ManyListedFilesAreAskedAboutOnceWithYesToAll) {
  const std::string a = Clip("a.avi"), b = Clip("b.avi");
  Start({QString::fromStdString(a), QString::fromStdString(b)});
  shell.messageAnswers = {MsgResult::YesToAll};
  main().AddFolder(folder);
  EXPECT_EQ(Paths(), (std::vector<std::string>{a, b, a, b}));
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0].caption, "Already Listed");
  // Two duplicates are asked about in one question offering the "to all" buttons, and YesToAll
  // adds both.
  EXPECT_EQ(shell.messages[0].buttons, MsgButtons::YesNoToAll);
  EXPECT_EQ(shell.messages[0].defaultButton, MsgResult::Yes);

  // NoToAll in a new operation skips every duplicate with one more question, so the row count
  // stays 4.
  shell.messageAnswers = {MsgResult::NoToAll};
  main().AddFolder(folder);
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(shell.messages.size(), 2u);
}

TEST_F(TaskListGuiTest, MovingTradesWholeRowsAndKeepsTheFocusedRow) {
  const struct {
    bool up;
    std::initializer_list<int> selected;
    std::vector<std::string> rowsAfter;
    std::vector<bool> selectedAfter;
  } cases[] = {
      {true, {1, 2}, {"B", "C", "A"}, {true, true, false}},
      {true, {0, 1}, {"B", "A", "C"}, {true, false, false}},
      {true, {0}, {"A", "B", "C"}, {true, false, false}},
      {false, {1, 2}, {"A", "C", "B"}, {false, false, true}},
      {false, {2}, {"A", "B", "C"}, {false, false, true}},
      {false, {}, {"A", "B", "C"}, {false, false, false}},
  };
  Start();
  for (const auto& c : cases) {
    Press(ui().tbtnClear);
    PutRows({"A", "B", "C"});
    // NoUpdate moves the current row without touching the selection; the current row must still be
    // 1 after every move.
    list().selectionModel()->setCurrentIndex(list().model()->index(1, 0),
                                             QItemSelectionModel::NoUpdate);
    Select(c.selected);
    SetListBarEnabled(true);
    (c.up ? ui().tbtnUp : ui().tbtnDown)->click();
    EXPECT_EQ(Paths(), c.rowsAfter) << c.up;
    EXPECT_EQ(Selected(), c.selectedAfter) << c.up;
    EXPECT_EQ(list().currentIndex().row(), 1);
    EXPECT_TRUE(ListBarEnabled());
    // The hidden sub-items travel with their rows.
    for (int i = 0; i < Rows(); ++i) {
      ltvItemData record;
      main().Tasks().ReadRow(i, kPartWholeRow, record);
      EXPECT_EQ(record.Texts[9], "spare of " + record.Path);
    }
  }
}

TEST_F(TaskListGuiTest, ABlockMovesThroughAThousandRows) {
  Start();
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(std::to_string(i));
  PutRows(names);
  list().clearSelection();
  // Rows 200 to 699 form a block of 500.
  for (int i = 200; i < 700; ++i) SelectRow(i);
  // Down takes row 700 above the block. "700" lands at 200, the block shifts to rows 201 to 700,
  // and the selection shifts with it.
  Press(ui().tbtnDown);
  EXPECT_EQ(Cell(200, 0), "700");
  EXPECT_EQ(Cell(201, 0), "200");
  EXPECT_EQ(Cell(700, 0), "699");
  EXPECT_FALSE(IsSelected(200));
  EXPECT_TRUE(IsSelected(201));
  EXPECT_TRUE(IsSelected(700));
  // Up undoes that move, restoring the original order with all 500 rows still selected.
  Press(ui().tbtnUp);
  EXPECT_EQ(Paths(), names);
  EXPECT_EQ(list().selectionModel()->selectedRows().size(), 500);
}

TEST_F(TaskListGuiTest, DeleteAndBackspaceKeys) {
  Start();
  PutRows({"A", "B", "C", "D"});
  ui().panltvTask->hide();
  // Delete with nothing selected removes nothing and leaves the buttons on.
  QTest::keyClick(&list(), Qt::Key_Delete);  // nothing selected
  EXPECT_EQ(Rows(), 4);
  EXPECT_TRUE(ListBarEnabled());
  Select({0, 2});
  QTest::keyClick(&list(), Qt::Key_Delete);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"B", "D"}));
  EXPECT_TRUE(ListBarEnabled());
  QTest::keyClick(&list(), Qt::Key_A);  // not one of the list's keys
  EXPECT_EQ(Rows(), 2);
  // Backspace removes the remaining rows. Emptying the list turns the buttons off and leaves the
  // hidden panel hidden.
  QTest::keyClick(&list(), Qt::Key_Backspace);
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(ListBarEnabled());
  EXPECT_FALSE(ui().panltvTask->isVisible());

  // Removing the last rows disables the buttons; the menu's Remove does the same.
  PutRows({"E"});
  SetListBarEnabled(true);
  Select({0});
  ui().Remove1->trigger();
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(ListBarEnabled());
}

TEST_F(TaskListGuiTest, TheStatusLineFollowsRowsComingAndGoing) {
  Start();
  QLabel* status = Control<QLabel>(main(), "labTaskSummary");
  // The status line counts rows and adds up their lengths. Two two-second clips give 2 files and
  // 00:00:04, and one row takes the singular "file".
  EXPECT_EQ(status->text(), "No files");
  const std::string a = Clip("a.avi"), b = Clip("b.avi");
  shell.openFilesAnswers = {{QString::fromStdString(a), QString::fromStdString(b)}};
  Dispatch([&] { ui().tbtnAddFile->click(); });
  EXPECT_EQ(status->text(), "2 files, total length 00:00:04");
  EXPECT_EQ(status->accessibleName(), status->text());
  // Rows trading places and a status written change no total.
  Select({1});
  Press(ui().tbtnUp);
  EXPECT_EQ(Paths(), (std::vector<std::string>{a, b}));
  ltvItemData record;
  record.StatusText() = "Converting";
  // A write of the status part alone leaves the total as it was.
  main().Tasks().WriteRow(0, kStatusItem, record);
  EXPECT_EQ(status->text(), "2 files, total length 00:00:04");
  Select({0});
  Press(ui().tbtnRemove);
  EXPECT_EQ(status->text(), "1 file, total length 00:00:02");
  Press(ui().tbtnClear);
  EXPECT_EQ(status->text(), "No files");
  Control<QToolButton>(main(), "tbtnUndo")->click();
  // Undoing the Clear brings back the one remaining row and its length in the total.
  EXPECT_EQ(status->text(), "1 file, total length 00:00:02");
}

TEST_F(TaskListGuiTest, UndoPutsBackWhatTheLastRemovalTookWhereItWas) {
  Start();
  QToolButton* undo = Control<QToolButton>(main(), "tbtnUndo");
  EXPECT_FALSE(undo->isEnabled()) << "nothing to undo yet";
  PutRows({"A", "B", "C", "D", "E"});
  ui().panltvTask->hide();
  SetListBarEnabled(true);

  // Delete of two rows apart, then Ctrl+Z: both back at their places, with their texts,
  // selected; nobody probed or asked anything.
  Select({1, 3});
  QTest::keyClick(&list(), Qt::Key_Delete);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "C", "E"}));
  EXPECT_TRUE(undo->isEnabled());
  Select({});
  // A Delete that removes nothing keeps the undo for the earlier removal.
  QTest::keyClick(&list(), Qt::Key_Delete);  // nothing selected: the undo stays
  QTest::keyClick(&list(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, true, false}));
  for (int i = 0; i < Rows(); ++i) {
    ltvItemData record;
    main().Tasks().ReadRow(i, kPartWholeRow, record);
    EXPECT_EQ(record.Texts[9], "spare of " + record.Path);
    EXPECT_EQ(record.StatusText(), "OK");
  }
  EXPECT_FALSE(undo->isEnabled()) << "one level only";
  // The second Ctrl+Z has nothing left to undo, so the five rows stay.
  QTest::keyClick(&list(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Rows(), 5);

  // Backspace empties the list; one Ctrl+Z brings all of it back and the buttons too.
  QTest::keyClick(&list(), Qt::Key_Backspace);
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(ListBarEnabled());
  undo->click();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_TRUE(ListBarEnabled());

  // Rows removed, then others added: the removed ones go back to their places among
  // them, or at the end of a list grown shorter.
  Select({0, 4});
  Press(ui().tbtnRemove);
  PutRows({"F"});
  // Clear is now the last removal, taking B, C, D and F. The Remove before it can no longer be
  // undone.
  ui().Clear1->trigger();
  PutRows({"G"});
  // The cleared rows return to rows 0 to 3, and G, added afterwards, moves down to the end.
  undo->click();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"B", "C", "D", "F", "G"}));
  Select({0, 4});
  Press(ui().tbtnRemove);
  // Clearing the model directly is not a removal the window records. So the undo still holds B at
  // row 0 and G at row 4, and in the empty list both go to the end: B, G.
  main().Tasks().Clear();
  undo->click();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"B", "G"}));
}

TEST_F(TaskListGuiTest, DraggedRowsMoveTogetherAndKeepTheirSelection) {
  Start();
  QAbstractItemModel* model = list().model();
  const auto drag = [&](std::initializer_list<int> rows, int to) {
    Select(rows);
    std::unique_ptr<QMimeData> data(model->mimeData(list().selectionModel()->selectedIndexes()));
    EXPECT_TRUE(model->canDropMimeData(data.get(), Qt::MoveAction, to, 0, {}));
    EXPECT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, to, 0, {}));
  };
  PutRows({"A", "B", "C", "D", "E"});
  // B and D dropped at row 0 move as one block, in their order, and stay selected.
  drag({1, 3}, 0);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"B", "D", "A", "C", "E"}));
  EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false, false, false}));
  // Row 5 is past the last row of five, so B goes to the end.
  drag({0}, 5);  // below the last row
  EXPECT_EQ(Paths(), (std::vector<std::string>{"D", "A", "C", "E", "B"}));
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false, true}));
  // Dropping rows 1 and 2 at row 2 is inside the dragged block, so nothing moves.
  drag({1, 2}, 2);  // onto itself: nothing moves
  EXPECT_EQ(Paths(), (std::vector<std::string>{"D", "A", "C", "E", "B"}));
  for (int i = 0; i < Rows(); ++i) {
    ltvItemData record;
    main().Tasks().ReadRow(i, kPartWholeRow, record);
    EXPECT_EQ(record.Texts[9], "spare of " + record.Path);
  }

  // Rows of another list, plain text and a copy are no move of this list's rows.
  TaskModel other;
  ltvItemData record;
  record.Path = "X";
  other.Append(record);
  std::unique_ptr<QMimeData> foreign(other.mimeData({other.index(0, 0)}));
  // Row data from another TaskModel is refused, even though it has the same form as this list's
  // own.
  EXPECT_FALSE(model->dropMimeData(foreign.get(), Qt::MoveAction, 0, 0, {}));
  QMimeData text;
  text.setText("A");
  EXPECT_FALSE(model->canDropMimeData(&text, Qt::MoveAction, 0, 0, {}));
  Select({0});
  std::unique_ptr<QMimeData> own(model->mimeData(list().selectionModel()->selectedIndexes()));
  // Only a move is taken, so a copy of this list's own row is refused and the count stays 5.
  EXPECT_FALSE(model->dropMimeData(own.get(), Qt::CopyAction, 3, 0, {}));
  EXPECT_EQ(Rows(), 5);
}

TEST_F(TaskListGuiTest, FilesDraggedOntoTheListAreStillAddedByTheWindow) {
  const std::string a = Clip("a.avi");
  Start();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a))});
  // The list takes only its own rows; the drag of files goes on to the window.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list().viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list().viewport(), &drop);
  ProcessEvents();
  EXPECT_EQ(Paths(), std::vector<std::string>{a});
}

TEST_F(TaskListGuiTest, LongPathsGiveWayInTheFolderSoTheNameStays) {
  Start();
  const QFontMetrics metrics(list().font());
  const QString path = "/home/ann/Videos/a folder with a rather long name/2024/beach day.mp4";
  const QString name = "/beach day.mp4";
  // With room for the whole path, the text comes back unchanged.
  EXPECT_EQ(ElidePath(path, metrics, metrics.horizontalAdvance(path)), path);
  // The room given fits the first folder, the mark QChar(0x2026), the last folder and the file
  // name, so the middle folders must give way.
  const int narrow = metrics.horizontalAdvance("/home/" + QString(QChar(0x2026)) + "/2024" + name);
  const QString shown = ElidePath(path, metrics, narrow);
  EXPECT_TRUE(shown.startsWith("/ho")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(name)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  EXPECT_LE(metrics.horizontalAdvance(shown), narrow);
  // Too narrow even for the name: the name's end is what stays.
  const QString tight = ElidePath(path, metrics, metrics.horizontalAdvance("beach"));
  EXPECT_TRUE(tight.startsWith(QChar(0x2026))) << tight.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(tight), metrics.horizontalAdvance("beach"));
  // A backslash is part of a name: the whole name stays, the folder gives way.
  const QString slashed = "/home/ann/Videos/a folder with a rather long name/2024/beach\\day.mp4";
  // The backslash is not a separator, so "beach\day.mp4" is one name and stays whole while the
  // folders give way.
  const int room =
      metrics.horizontalAdvance("/home/" + QString(QChar(0x2026)) + "/2024/beach\\day.mp4");
  const QString elided = ElidePath(slashed, metrics, room);
  EXPECT_TRUE(elided.startsWith("/ho")) << elided.toStdString();
  EXPECT_TRUE(elided.endsWith("/beach\\day.mp4")) << elided.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(elided), room);
  // The list draws its first column so.
  EXPECT_NE(qobject_cast<PathDelegate*>(list().itemDelegateForColumn(0)), nullptr);
}

TEST_F(TaskListGuiTest, PopupEnablesItemsByRowsAndSelection) {
  Start();
  const auto states = [&] {
    emit ui().ppmTask->aboutToShow();
    return std::vector<bool>{ui().Open1->isEnabled(), ui().AddFiles1->isEnabled(),
                             ui().AddDirectorys1->isEnabled(), ui().Remove1->isEnabled(),
                             ui().Clear1->isEnabled()};
  };
  // The states are Open, Add Files, Add Directory, Remove and Clear. Adding is always on, Clear
  // needs rows, and Open and Remove need a selected row.
  EXPECT_EQ(states(), (std::vector<bool>{false, true, true, false, false}));
  PutRows({"A", "B"});
  list().clearSelection();
  EXPECT_EQ(states(), (std::vector<bool>{false, true, true, false, true}));
  Select({1});
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true, true}));

  // The list's context menu request shows the menu with these states.
  Select({});
  // The menu is shown with no selection, so the states it shows match the second line above.
  emit list().customContextMenuRequested(QPoint(10, 10));
  ProcessEvents();
  EXPECT_TRUE(ui().ppmTask->isVisible());
  EXPECT_FALSE(ui().Open1->isEnabled());
  EXPECT_TRUE(ui().Clear1->isEnabled());
  ui().ppmTask->hide();
}

TEST_F(TaskListGuiTest, DoubleClickOpensTheFirstSelectedRow) {
  Start();
  PutRows({"/v/1.avi", "/v/2.avi", "/v/3.avi", "/v/4.avi"});
  // Anywhere in the list, on a row or below the last one.
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 300), QPointF(5, 300),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  list().clearSelection();
  QCoreApplication::sendEvent(list().viewport(), &doubleClick);
  EXPECT_TRUE(shell.opened.empty());
  // Rows are selected as 3 then 1. The row opened is the top selected row, /v/2.avi, not the first
  // one picked, and the menu's Open picks the same row.
  Select({3, 1});
  QCoreApplication::sendEvent(list().viewport(), &doubleClick);
  ui().Open1->trigger();
  EXPECT_EQ(shell.opened, (std::vector<QString>{"/v/2.avi", "/v/2.avi"}));
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(TaskListGuiTest, ColumnsStretchWithTheListWidth) {
  Start();
  // Together the starting widths make 670.
  const int widths[] = {350, 90, 80, 150};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(list().columnWidth(i), widths[i]);
  const int listWidth = list().width();
  const auto resizeBy = [&](int dx, int dy) {
    main().resize(main().width() + dx, main().height() + dy);
    ProcessEvents();
  };
  resizeBy(100, 0);
  ASSERT_EQ(list().width(), listWidth + 100);
  // Widening by 100 gives the four columns 49, 17, 15 and 19 more, which sum to 100. Narrowing by
  // 100 returns them exactly to the starting widths.
  const int grown[] = {399, 107, 95, 169};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list().columnWidth(i), grown[i]) << i;
  resizeBy(0, 40);  // a change of height alone does nothing
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list().columnWidth(i), grown[i]) << i;
  resizeBy(-100, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list().columnWidth(i), widths[i]) << i;
}

TEST_F(TaskListGuiTest, RowPartsCopyTextsAndWorkOutNumbers) {
  Start();
  PutRows({"/v/a.avi"});
  ltvItemData record;
  record.Path = "/v/other.avi";
  record.Texts = {"00:01:00", "640x480", "Converting", "a",     "four",
                  "00:00:05", "x",       "",           "1:2:3", "00:00:00.5"};
  // Part 5 writes only the fifth text and part 2 only the status. The path and every other text
  // keep their values.
  main().Tasks().WriteRow(0, 5, record);
  main().Tasks().WriteRow(0, 2, record);
  ltvItemData read;
  main().Tasks().ReadRow(0, kPartWholeRow, read);
  EXPECT_EQ(read.Path, "/v/a.avi");
  EXPECT_EQ(read.StatusText(), "Converting");
  EXPECT_EQ(read.Texts[5], "00:00:05");
  // Each number mirrors a time text: index 0 for Texts[0] and indexes 1 to 5 for Texts[5] to
  // Texts[9]. Only "00:00:05" has been written so far, so only index 1 is set, to 5.
  EXPECT_EQ(read.Numbers, (std::array<double, 6>{-1, 5, -1, -1, -1, -1}));

  main().Tasks().WriteRow(0, kPartWholeRow, record);
  EXPECT_EQ(Cell(0, 0), "/v/other.avi");
  EXPECT_EQ(Cell(0, 1), "00:01:00");
  main().Tasks().ReadRow(0, kPartWholeRow, read);
  EXPECT_EQ(read.Texts, record.Texts);
  // "1:2:3" parses as 1×3600 + 2×60 + 3 = 3723 and "00:00:00.5" as 0.5. The texts "x" and the
  // empty one give -1.
  EXPECT_EQ(read.Numbers, (std::array<double, 6>{60, 5, -1, -1, 3723, 0.5}));

  ltvItemData part;
  // Part 0 reads the length only and leaves the path empty, while kPartCaption reads the path and
  // no sizes.
  main().Tasks().ReadRow(0, 0, part);
  EXPECT_EQ(part.LengthText(), "00:01:00");
  EXPECT_EQ(part.LengthSeconds(), 60);
  EXPECT_EQ(part.Path, "");
  main().Tasks().ReadRow(0, kPartCaption, part);
  EXPECT_EQ(part.Path, "/v/other.avi");
  EXPECT_EQ(part.SizeText(), "");
  // Row 1 does not exist and part 10 is past the last part; both throw a Failure.
  EXPECT_THROW(main().Tasks().ReadRow(1, kPartWholeRow, part), Failure);
  EXPECT_THROW(main().Tasks().WriteRow(0, 10, record), Failure);
}

}  // namespace
}  // namespace vuvide::test
