// Task-list rules that need no window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Extensions.h"
#include "tasks/SkippedFiles.h"
#include "tasks/TaskList.h"
#include "tasks/TaskSummary.h"

namespace vuvide {
namespace {
namespace fs = std::filesystem;

// Creates a fresh directory under the system temp folder and deletes it, with everything in it,
// when the test ends.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vuvide-tasks-XXXXXX").string();
    // mkdtemp replaces the six X's inside the buffer itself, so pattern becomes the created path.
    // A failure throws and no folder is owned.
    path_ = mkdtemp(pattern.data()) ? pattern : throw std::runtime_error("mkdtemp failed");
  }
  ~TempFolder() { fs::remove_all(path_); }
  // Missing parent folders are made first, so "sub/d.avi" works. With no content the file is left
  // empty. Returns the full path.
  std::string Write(const std::string& relative, const std::string& content = "") const {
    const fs::path target = fs::path(path_) / relative;
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << content;
    return target.string();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Only the last extension counts, compared without case: "x.avi.bak" fails and "x.bak.wmv" passes.
// A dot in a folder name ("/v.avi/noext") does not count, ".avi" alone passes, a trailing blank
// fails, and ".tsx" is not ".ts".
TEST(TaskList, SupportedInputsGoByTheLowerCasedExtension) {
  const struct {
    const char* path;
    bool supported;
  } cases[] = {
      {"/v/a.avi", true},     {"/v/b.MPG", true},  {"/v/c.Mpeg", true},     {"/v/d.flv", false},
      {"/v/e.txt", false},    {"/v/noext", false}, {"/v.avi/noext", false}, {"/v/x.avi.bak", false},
      {"/v/x.bak.wmv", true}, {"/v/.avi", true},   {"/v/a.avi ", false},    {"", false},
      {"/v/f.mkv", true},     {"/v/g.WebM", true}, {"/v/h.ts", true},       {"/v/i.m2ts", true},
      {"/v/j.MTS", true},     {"/v/k.m4v", true},  {"/v/l.3gp", true},      {"/v/m.ogv", true},
      {"/v/n.mp3", false},    {"/v/o.tsx", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsSupportedInput(c.path, InputExtensions()), c.supported) << c.path;
}

// Hidden ".e.avi", the file in "sub", the folder named "folder.avi" and the flv, txt and mp3 files
// are all left out. Bare names come back sorted without case, so "B.asf" comes before "b.MPG" by
// 'a' < 'm'.
TEST(TaskList, FolderGivesItsOwnVisibleSupportedFilesSortedIgnoringCase) {
  TempFolder folder;
  for (const char* name : {"c.flv", "b.MPG", "a.avi", ".e.avi", "sub/d.avi", "B.asf", "Z.mov",
                           "notes.txt", "t.MTS", "w.webm", "song.mp3"})
    folder.Write(name);
  fs::create_directories(fs::path(folder.path()) / "folder.avi");
  EXPECT_EQ(ListSupportedFiles(folder.path(), InputExtensions()),
            (std::vector<std::string>{"a.avi", "B.asf", "b.MPG", "t.MTS", "w.webm", "Z.mov"}));
  EXPECT_TRUE(ListSupportedFiles(folder.path() + "/missing", InputExtensions()).empty());
  EXPECT_TRUE(ListSupportedFiles("", InputExtensions()).empty());
  // Why a folder gave nothing, for the caller who tells the user.
  std::error_code error = std::make_error_code(std::errc::io_error);
  EXPECT_EQ(ListSupportedFiles(folder.path(), InputExtensions(), &error).size(), 6u);
  EXPECT_FALSE(error);
  EXPECT_TRUE(ListSupportedFiles(folder.path() + "/missing", InputExtensions(), &error).empty());
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(ListSupportedFiles(folder.path() + "/a.avi", InputExtensions(), &error).empty());
  EXPECT_EQ(error, std::errc::not_a_directory);
}

// CRLF endings are stripped and a leading UTF-8 byte-order mark is dropped. Blank lines and
// surrounding blanks are kept. An empty file still yields a value with no lines; a missing file or
// a folder yields none.
TEST(TaskList, ListFileLinesAreTakenAsTheyStand) {
  TempFolder folder;
  const auto read = [&](const std::string& content) {
    return ReadListFile(folder.Write("list.tmp", content)).value();
  };
  using Lines = std::vector<std::string>;
  EXPECT_EQ(read("/a b.avi\r\n/c.avi\r\n"), (Lines{"/a b.avi", "/c.avi"}));
  EXPECT_EQ(read("/a.avi\n\n /b.avi \n/c.avi"), (Lines{"/a.avi", "", " /b.avi ", "/c.avi"}));
  EXPECT_EQ(read("\xEF\xBB\xBF/bom.avi\n"), (Lines{"/bom.avi"}));
  EXPECT_EQ(read(""), Lines{});
  EXPECT_FALSE(ReadListFile(folder.path() + "/missing.tmp").has_value());
  EXPECT_FALSE(ReadListFile(folder.path()).has_value());
}

// Only the name decides: "Clip.TMP" and even a missing "gone.tmp" are taken as list files, and the
// missing one gives no entries. A first "/a.avi" keeps all parameters as they are.
TEST(TaskList, CommandLineNamesAListFileOrItsParameters) {
  TempFolder folder;
  const std::string list = folder.Write("Clip.TMP", "/x/1.avi\n/x/2.avi\n");
  using Lines = std::vector<std::string>;
  EXPECT_EQ(CommandLineEntries({list, "/ignored.avi"}), (Lines{"/x/1.avi", "/x/2.avi"}));
  EXPECT_EQ(CommandLineEntries({folder.path() + "/gone.tmp", "/ignored.avi"}), Lines{});
  // Only the first parameter can be a list file.
  EXPECT_EQ(CommandLineEntries({"/a.avi", list}), (Lines{"/a.avi", list}));
  EXPECT_EQ(CommandLineEntries({}), Lines{});
}

// Relative entries are joined to the working folder and ".." is resolved on the text alone.
// Absolute paths and the empty string come back unchanged.
TEST(TaskList, EntriesBecomeFullPaths) {
  const std::string here = fs::current_path().string();
  EXPECT_EQ(AbsoluteEntry("a.avi"), here + "/a.avi");
  EXPECT_EQ(AbsoluteEntry("./sub/../b c.avi"), here + "/b c.avi");
  EXPECT_EQ(AbsoluteEntry("/v/x.avi"), "/v/x.avi");
  EXPECT_EQ(AbsoluteEntry(""), "");
}

// Index 0 always goes last: for 3 files the order is 1, 2, 0.
TEST(TaskList, DialogFilesAreAddedSecondToLastThenFirst) {
  using Order = std::vector<std::size_t>;
  EXPECT_EQ(DialogAddOrder(0), Order{});
  EXPECT_EQ(DialogAddOrder(1), Order{0});
  EXPECT_EQ(DialogAddOrder(2), (Order{1, 0}));
  EXPECT_EQ(DialogAddOrder(3), (Order{1, 2, 0}));
}

// Applies a move plan to row names, as the list does with whole records.
std::string Moved(std::string rows, const std::vector<std::pair<int, int>>& exchanges) {
  // The exchanges are applied in plan order: "ABC" with (0,1), (1,2) becomes "BAC" and then "BCA".
  for (const auto& [a, b] : exchanges)
    std::swap(rows[static_cast<std::size_t>(a)], rows[static_cast<std::size_t>(b)]);
  return rows;
}

// Only '*' marks a row as selected; any other character, such as '.', means not selected.
std::vector<bool> Flags(const std::string& marks) {
  std::vector<bool> flags;
  for (char c : marks) flags.push_back(c == '*');
  return flags;
}

// Overlong forms, surrogates, code points above U+10FFFF and cut sequences are all rejected.
// ShowablePath writes each bad byte as \x with two upper-case hex digits and leaves valid
// multibyte characters whole.
TEST(SkippedFiles, NamesThatAreNoUtf8AreToldAndShownByteForByte) {
  const struct {
    std::string name;
    bool valid;
    std::string shown;
  } cases[] = {
      {"plain.avi", true, "plain.avi"},
      {"Ünïcødé 日本 😀.avi", true, "Ünïcødé 日本 😀.avi"},
      {"caf\xE9.avi", false, "caf\\xE9.avi"},                       // Latin-1
      {"\xC0\xAF.avi", false, "\\xC0\\xAF.avi"},                    // overlong "/"
      {"\xED\xA0\x80.avi", false, "\\xED\\xA0\\x80.avi"},           // a surrogate
      {"\xF4\x90\x80\x80.avi", false, "\\xF4\\x90\\x80\\x80.avi"},  // above U+10FFFF
      {"cut \xE6\x97", false, "cut \\xE6\\x97"},                    // a sequence cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.name), c.valid) << c.shown;
    EXPECT_EQ(ShowablePath(c.name), c.shown);
  }
  // A path that is not valid UTF-8 is refused with this fixed reason.
  EXPECT_EQ(CannotAddReason("/tmp/caf\xE9.avi"), "has a name that is not valid UTF-8.");
}

// Each line is the quoted path followed by its reason. 25 files show the first 20 (0 to 19) and
// then "... and 5 more.". One file gets the singular heading and no trailing newline.
TEST(SkippedFiles, ALongListIsCutWithACount) {
  std::vector<SkippedFile> skipped;
  for (int i = 0; i < 25; ++i)
    skipped.push_back({"/v/" + std::to_string(i) + ".avi", "cannot be read: Permission denied."});
  const std::string text = SkippedFilesMessage(skipped);
  EXPECT_EQ(
      text.rfind("These files were not added to the Task List:\n\n\"/v/0.avi\" cannot be read: "
                 "Permission denied.\n",
                 0),
      0u);
  EXPECT_NE(text.find("\"/v/19.avi\""), std::string::npos);
  EXPECT_EQ(text.find("\"/v/20.avi\""), std::string::npos);
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "... and 5 more.");
  EXPECT_EQ(SkippedFilesMessage({skipped[0]}),
            "This file was not added to the Task List:\n\n\"/v/0.avi\" cannot be read: Permission "
            "denied.");
}

// A plan is a list of swaps, and the selection flags are rewritten in place to follow their rows.
// Example: in "ABCDE" with B and D selected, moving up swaps each with the row above, giving
// "BADCE" with rows 0 and 2 selected.
TEST(TaskList, SelectedBlocksMoveByOneRow) {
  const struct {
    bool up;
    const char* rows;
    const char* selected;  // "*" marks a selected row
    const char* rowsAfter;
    const char* selectedAfter;
  } cases[] = {
      {true, "ABC", ".**", "BCA", "**."},          {true, "ABC", "**.", "BAC", "*.."},
      {true, "ABC", "*..", "ABC", "*.."},          {true, "ABC", "...", "ABC", "..."},
      {true, "ABCDE", ".*.*.", "BADCE", "*.*.."},  {true, "ABCD", "****", "BCDA", "***."},
      {false, "ABC", ".**", "ACB", "..*"},         {false, "ABC", "**.", "CAB", ".**"},
      {false, "ABC", "..*", "ABC", "..*"},         {false, "ABC", "...", "ABC", "..."},
      {false, "ABCDE", ".*.*.", "ACBED", "..*.*"}, {false, "", "", "", ""},
  };
  for (const auto& c : cases) {
    std::vector<bool> selected = Flags(c.selected);
    const auto plan = c.up ? PlanMoveUp(selected) : PlanMoveDown(selected);
    EXPECT_EQ(Moved(c.rows, plan), c.rowsAfter) << c.up << " " << c.rows << " " << c.selected;
    EXPECT_EQ(selected, Flags(c.selectedAfter)) << c.up << " " << c.rows << " " << c.selected;
  }
}

// The result is the new order as old indices, or empty when nothing changes. Moved rows keep their
// table order ({3,1} acts like {1,3}). A target past either end is clamped to that end. Indices
// out of range, repeated or absent give an empty result, and so does a drop inside or right next
// to the moved block.
TEST(TaskList, DraggedRowsComeTogetherWhereTheyAreDropped) {
  const struct {
    const char* rows;
    std::vector<int> moved;
    int to;
    const char* rowsAfter;  // "" when nothing changes
  } cases[] = {
      {"ABCD", {3}, 0, "DABC"},      {"ABCD", {0}, 4, "BCDA"},      {"ABCD", {0}, 2, "BACD"},
      {"ABCDE", {1, 3}, 0, "BDACE"}, {"ABCDE", {1, 3}, 5, "ACEBD"}, {"ABCDE", {3, 1}, 3, "ACBDE"},
      {"ABCD", {1, 2}, 2, ""},       {"ABCD", {1, 2}, 1, ""},       {"ABCD", {1, 2}, 3, ""},
      {"ABCD", {0}, 0, ""},          {"ABCD", {0}, 1, ""},          {"ABCD", {}, 0, ""},
      {"ABCD", {4}, 0, ""},          {"ABCD", {1, 1}, 0, ""},       {"ABCD", {-1}, 0, ""},
      {"ABCD", {2}, 99, "ABDC"},     {"ABCD", {2}, -5, "CABD"},
  };
  for (const auto& c : cases) {
    const std::string rows = c.rows;
    const std::vector<int> order = PlanDragMove(static_cast<int>(rows.size()), c.moved, c.to);
    std::string after;
    // after[i] is rows[order[i]], so an empty plan gives "".
    for (int old : order) after += rows[static_cast<std::size_t>(old)];
    EXPECT_EQ(after, c.rowsAfter) << c.rows << " to " << c.to;
  }
}

// Lengths are in seconds and a negative one is unknown: it is counted as a file but adds 0.
// Fractions are shown only when present: 3600 + 1800.25 + 0.25 = 5400.5 gives 01:30:00.5.
TEST(TaskList, SummaryCountsFilesAndAddsTheirKnownLengths) {
  EXPECT_EQ(TaskSummaryText({}), "No files");
  EXPECT_EQ(TaskSummaryText({2}), "1 file, total length 00:00:02");
  EXPECT_EQ(TaskSummaryText({3600, 1800.25, 0.25}), "3 files, total length 01:30:00.5");
  EXPECT_EQ(TaskSummaryText({10, -1, 5}),
            "3 files, total length 00:00:15 (1 file of unknown length)");
  EXPECT_EQ(TaskSummaryText({-1, -1}),
            "2 files, total length 00:00:00 (2 files of unknown length)");
}

// The change is split by fixed shares, 0.49, 0.17, 0.15 and 0.19 by the 100 case, and each part is
// rounded half to even: 50 x 0.19 = 9.5 gives 10. A width never drops below 0.
TEST(TaskList, ColumnsStretchByTheirShares) {
  const std::array<int, 4> start{350, 90, 80, 150};
  EXPECT_EQ(StretchColumns(start, 100), (std::array<int, 4>{399, 107, 95, 169}));
  EXPECT_EQ(StretchColumns(start, -100), (std::array<int, 4>{301, 73, 65, 131}));
  // 50 x 0.49 = 24.5 goes to 24, 50 x 0.17 = 8.5 to 8, 50 x 0.15 = 7.5 to 8.
  EXPECT_EQ(StretchColumns(start, 50), (std::array<int, 4>{374, 98, 88, 160}));
  EXPECT_EQ(StretchColumns(start, 1), start);
  EXPECT_EQ(StretchColumns(start, 0), start);
  EXPECT_EQ(StretchColumns({10, 10, 10, 10}, -1000), (std::array<int, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace vuvide
