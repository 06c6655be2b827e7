// The status line: the joiner cuts the text between "Pos:" and the next "s" and reads it as
// seconds; the line ends in a carriage return, as MEncoder's do.
#include <gtest/gtest.h>

#include <cstdlib>

#include "encoder/Progress.h"

namespace vuvide::encoder {
namespace {

double CutFigure(const std::string& line) {
  const auto at = line.find("Pos:");
  const std::string rest = line.substr(at + 4);
  return std::atof(rest.substr(0, rest.find('s')).c_str());
}

TEST(StatusLine, CarriesThePositionTheJoinerReads) {
  for (const double position : {0.0, 0.05, 12.34, 999.96, 1234.5, 86399.9}) {
    StatusFigures figures;
    figures.position = position;
    figures.frames = static_cast<int64_t>(position * 30);
    figures.total = 2000;
    figures.elapsed = 3;
    figures.bytes = 1'000'000;
    const std::string line = StatusLine(figures);
    EXPECT_EQ(line.rfind("Pos:", 0), 0u) << line;
    EXPECT_EQ(line.back(), '\r');
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NEAR(CutFigure(line), position, 0.05) << line;
  }
  StatusFigures figures;
  figures.position = 29.7;
  figures.frames = 892;
  figures.total = 59.4;
  figures.elapsed = 2.975;
  figures.bytes = 3'000'000;
  figures.audioKbps = 128;
  EXPECT_EQ(StatusLine(figures),
            "Pos:  29.7s    892f (50%) 299.83fps Trem:   0min    6mb  A-V:0.000 [808:128]\r");
}

}  // namespace
}  // namespace vuvide::encoder
