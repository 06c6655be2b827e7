/*
 * Decides which files become task rows and plans how rows move, using the standard library only.
 * Folder listings and list files yield names or lines, and AbsoluteEntry turns an entry into the
 * full path a row shows. The move planners turn per-row selection flags or a dragged block into
 * neighbour exchanges or a complete new order, which the caller then applies to its rows.
 */
#include "tasks/TaskList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/PathRoutines.h"
#include "tasks/TimeText.h"

namespace vuvide {
namespace fs = std::filesystem;

bool IsSupportedInput(const std::string& path, const std::vector<std::string>& extensions) {
  // Only the file's extension is lower-cased, so entries in extensions must already be lower case
  // to match.
  const std::string extension = LowerAscii(ExtractFileExt(path));
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::vector<std::string> ListSupportedFiles(const std::string& folder,
                                            const std::vector<std::string>& extensions,
                                            std::error_code* listError) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  // The non-throwing overloads end the loop at the first error, so a failure part way keeps the
  // names collected so far.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Names are tested before the file type, so the type is read only for candidates. An entry
    // whose type cannot be read counts as not a regular file and is skipped.
    if (name.empty() || name.front() == '.') continue;
    if (!IsSupportedInput(name, extensions)) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    names.push_back(name);
  }
  if (listError) *listError = error;
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

std::optional<std::vector<std::string>> ReadListFile(const std::string& path) {
  if (!FileExists(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content;
  char buffer[4096];
  // When the last block is short, read fails but gcount is above 0, so that block is still
  // appended. The next pass reads nothing and the loop ends.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    content.append(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final line end adds no empty line: "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps the
  // empty middle line.
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> CommandLineEntries(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  if (LowerAscii(ExtractFileExt(arguments.front())) == ".tmp")
    return ReadListFile(arguments.front()).value_or(std::vector<std::string>{});
  return arguments;
}

std::string AbsoluteEntry(const std::string& entry) {
  if (entry.empty()) return entry;
  std::error_code error;
  const fs::path absolute = fs::absolute(entry, error);
  if (error) return entry;
  return absolute.lexically_normal().string();
}

std::vector<std::size_t> DialogAddOrder(std::size_t count) {
  std::vector<std::size_t> order;
  for (std::size_t i = 1; i < count; ++i) order.push_back(i);
  // For 3 files the order is 1, 2, 0; one file gives 0, none gives nothing.
  if (count > 0) order.push_back(0);
  return order;
}

std::vector<std::pair<int, int>> PlanMoveUp(std::vector<bool>& selected) {
  std::vector<std::pair<int, int>> exchanges;
  const int count = static_cast<int>(selected.size());
  // Rising order lets each row step into the place the row above just left. Flags F,T,T give
  // exchanges (1,0) then (2,1) and end as T,T,F.
  for (int i = 1; i < count; ++i) {
    const auto row = static_cast<std::size_t>(i);
    if (!selected[row]) continue;
    exchanges.emplace_back(i, i - 1);
    selected[row - 1] = true;
    selected[row] = false;
  }
  return exchanges;
}

std::vector<std::pair<int, int>> PlanMoveDown(std::vector<bool>& selected) {
  std::vector<std::pair<int, int>> exchanges;
  const int count = static_cast<int>(selected.size());
  // Mirrors PlanMoveUp, walking upward from the second-to-last row.
  for (int i = count - 2; i >= 0; --i) {
    const auto row = static_cast<std::size_t>(i);
    if (!selected[row]) continue;
    exchanges.emplace_back(i, i + 1);
    selected[row + 1] = true;
    selected[row] = false;
  }
  return exchanges;
}

std::vector<int> PlanDragMove(int count, std::vector<int> moved, int to) {
  std::sort(moved.begin(), moved.end());
  if (moved.empty() || moved.front() < 0 || moved.back() >= count ||
      std::adjacent_find(moved.begin(), moved.end()) != moved.end())
    return {};
  to = std::clamp(to, 0, count);
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(count));
  const auto isMoved = [&](int row) { return std::binary_search(moved.begin(), moved.end(), row); };
  for (int row = 0; row < to; ++row)
    if (!isMoved(row)) order.push_back(row);
  // With count 5, moved {3,1} and to 0 the order is 1, 3, 0, 2, 4. Moved {2} at 2 leaves every row
  // in place, so the result is empty.
  order.insert(order.end(), moved.begin(), moved.end());
  for (int row = to; row < count; ++row)
    if (!isMoved(row)) order.push_back(row);
  for (int i = 0; i < count; ++i)
    if (order[static_cast<std::size_t>(i)] != i) return order;
  return {};
}

std::array<int, 4> StretchColumns(const std::array<int, 4>& widths, int delta) {
  std::array<int, 4> result{};
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // With delta 100 the widths grow by 49, 17, 15 and 19; a shrink larger than a width clamps
    // that column to 0.
    const double grown = widths[i] + RoundHalfToEven(delta * kColumnShares[i]);
    result[i] = std::max(0, static_cast<int>(grown));
  }
  return result;
}

}  // namespace vuvide
