#pragma once
// What a job tells when it ends: the message for the user at the program, the outcome
// it keeps, and the note for a user who is elsewhere.
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace vuvide {

// A message for the user, shown in a message box that the job waits for.
struct JobMessage {
  enum class Kind {
    Information,  // information icon, OK
    CannotStart,  // the encoder could not be started: no icon, OK
    Failure,      // error icon, OK, and a button that opens the job's log
    Warnings,     // done, with the encoder's warnings: information icon, OK and the log
  };
  Kind kind = Kind::Information;
  QString text;
  QString caption;
  QString logPath;  // the job's log; empty when none could be written
};

// How a job ended.
struct JobOutcome {
  enum class Result { Completed, CompletedWithWarnings, Cancelled, Failed };
  Result result = Result::Completed;
  QString output;        // the output file; the new name when an existing one was kept
  QString detail;        // a failure's first paragraph: what failed and why
  QStringList warnings;  // what the encoder warned of, in the order it did
  QString logPath;       // the job's log; empty when none could be written
};

// A note the desktop shows for a user who is not at the program.
struct OutcomeNote {
  QString summary;
  QString body;  // plain text
  bool failure = false;
};

// The note that tells outcome.
OutcomeNote NoteFor(const JobOutcome& outcome);

}  // namespace vuvide

Q_DECLARE_METATYPE(vuvide::JobMessage)
Q_DECLARE_METATYPE(vuvide::JobOutcome)
