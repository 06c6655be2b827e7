/*
 * Turns a job's ending into the desktop note for a user who is away from the program. The summary
 * names only the output's file name. The body gives the full path or, on failure, the outcome's
 * detail text.
 */
#include "engine/JobOutcome.h"

#include <QFileInfo>

namespace vuvide {

OutcomeNote NoteFor(const JobOutcome& outcome) {
  const QString name = QFileInfo(outcome.output).fileName();
  OutcomeNote note;
  switch (outcome.result) {
    case JobOutcome::Result::Completed:
      note.summary = "Joining completed: " + name;
      note.body = "The joined video is " + outcome.output + ".";
      break;
    case JobOutcome::Result::CompletedWithWarnings:
      note.summary = "Joining completed with warnings: " + name;
      note.body = "The joined video is " + outcome.output +
                  ". The encoder warned: " + outcome.warnings.value(0);
      // Only the first warning is quoted, so three warnings end the body with "(and 2 more)". An
      // empty list quotes an empty text through value(0).
      if (outcome.warnings.size() > 1)
        note.body += QString(" (and %1 more)").arg(outcome.warnings.size() - 1);
      break;
    case JobOutcome::Result::Failed:
      note.summary = "Joining failed: " + name;
      note.body = outcome.detail;
      note.failure = true;
      break;
    case JobOutcome::Result::Cancelled:
      note.summary = "Joining cancelled: " + name;
      note.body = "The job was stopped; " + name + " was not made.";
      break;
  }
  return note;
}

}  // namespace vuvide
