// How a job's outcome is told to a user who is elsewhere, and how the encoder's warnings
// are read: plain functions, no desktop service.
#include <gtest/gtest.h>

#include "engine/EncoderWarnings.h"
#include "engine/JobOutcome.h"

namespace vuvide::test {
namespace {

// Each case pairs an outcome with the summary, body and failure flag NoteFor must give. Summaries
// name only the output's file name, holiday.mp4, while a completed job's body names the full path.
TEST(NoteFor, TellsEachOutcomeByTheOutputsName) {
  using Result = JobOutcome::Result;
  const QString output = "/videos/holiday.mp4";
  // With two warnings the body quotes the first and counts the rest, giving "(and 1 more)". A
  // failed outcome's body is its own message unchanged, and only that case sets failure.
  const struct {
    JobOutcome outcome;
    QString summary;
    QString body;
    bool failure;
  } cases[] = {
      {{Result::Completed, output, {}, {}, {}},
       "Joining completed: holiday.mp4",
       "The joined video is /videos/holiday.mp4.",
       false},
      {{Result::CompletedWithWarnings, output, {}, {"\"a.avi\": a picture skipped", "two"}, {}},
       "Joining completed with warnings: holiday.mp4",
       "The joined video is /videos/holiday.mp4. The encoder warned: \"a.avi\": a picture "
       "skipped (and 1 more)",
       false},
      {{Result::Cancelled, output, {}, {}, {}},
       "Joining cancelled: holiday.mp4",
       "The job was stopped; holiday.mp4 was not made.",
       false},
      {{Result::Failed, output, "The joining into \"x\" has failed: disk full", {}, {}},
       "Joining failed: holiday.mp4",
       "The joining into \"x\" has failed: disk full",
       true},
  };
  for (const auto& c : cases) {
    const OutcomeNote note = NoteFor(c.outcome);
    EXPECT_EQ(note.summary, c.summary);
    EXPECT_EQ(note.body, c.body);
    EXPECT_EQ(note.failure, c.failure);
  }
}

// Feeds kMaxWarnings + 5 prefixed lines and then one long line, so six lines exceed the bound and
// Dropped() is expected to be 6. The kept first line has lost its "Warning: " prefix and its
// "\r\n" ending.
TEST(WarningReader, KeepsABoundedNumberOfBoundedLines) {
  WarningReader reader;
  for (std::size_t i = 0; i < kMaxWarnings + 5; ++i)
    reader.Take("Warning: \"a.avi\": picture " + std::to_string(i) + " skipped\r\n");
  reader.Take("Warning: " + std::string(10000, 'x'));
  reader.Finish();
  ASSERT_EQ(reader.Warnings().size(), kMaxWarnings);
  EXPECT_EQ(reader.Warnings()[0], "\"a.avi\": picture 0 skipped");
  EXPECT_EQ(reader.Dropped(), 6u);

  // A lone overlong warning is still kept, but cut to kMaxWarningLength characters of its text
  // after the prefix.
  WarningReader longLine;
  longLine.Take("Warning: " + std::string(10000, 'x'));
  longLine.Finish();
  EXPECT_EQ(longLine.Warnings(), std::vector<std::string>{std::string(kMaxWarningLength, 'x')});
}

}  // namespace
}  // namespace vuvide::test
