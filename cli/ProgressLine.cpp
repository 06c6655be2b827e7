/*
 * Keeps the latest stage, file name, percentages and clock of a Job in fields that its four signal
 * handlers update, and writes them to the stream through Show. Titles, file names and progress all
 * feed one shared state, so each new line shows everything known so far. Nothing is written until
 * a title has arrived. Close ends a line left open in place, so it belongs before any other output
 * to the same stream.
 */
#include "cli/ProgressLine.h"

#include "engine/Job.h"

namespace vuvide {

ProgressLine::ProgressLine(Job& job, std::FILE* stream, bool terminal)
    : stream_(stream), terminal_(terminal) {
  QObject::connect(&job, &Job::titleChanged, &job, [this](const QString& title) {
    // Titles starting "Final" mark the joining stage; the file name is cleared so that a name from
    // the previous stage does not carry over.
    stage_ = title.startsWith("Final") ? "Joining" : "Converting";
    file_.clear();
  });
  QObject::connect(&job, &Job::fileChanged, &job, [this](const QString& name, bool shown) {
    file_ = shown ? name.toStdString() : std::string();
  });
  QObject::connect(&job, &Job::progressChanged, &job, [this](int current, int total) {
    current_ = current;
    total_ = total;
    Show(false);
  });
  QObject::connect(&job, &Job::clockChanged, &job,
                   [this](const QString& elapsed, const QString& remaining) {
                     elapsed_ = elapsed.toStdString();
                     remaining_ = remaining.toStdString();
                     Show(true);
                   });
}

void ProgressLine::Show(bool clockOnly) {
  if (stage_.empty()) return;
  std::string line = stage_ + (file_.empty() ? "" : " " + file_) + ": " + std::to_string(current_) +
                     "%, total " + std::to_string(total_) + "%";
  if (terminal_) {
    if (!elapsed_.empty())
      line += ", elapsed " + elapsed_ + ", remaining " + (remaining_.empty() ? "?" : remaining_);
    // Back to the line's start, the new text, and away with what is left of the old.
    std::fprintf(stream_, "\r%s\033[K", line.c_str());
    // Marks an unfinished line for Close to end.
    open_ = true;
  } else if (!clockOnly && line != lastPlain_) {
    std::fprintf(stream_, "%s\n", line.c_str());
    lastPlain_ = line;
  }
  std::fflush(stream_);
}

void ProgressLine::Close() {
  if (open_) std::fputc('\n', stream_);
  open_ = false;
  std::fflush(stream_);
}

}  // namespace vuvide
