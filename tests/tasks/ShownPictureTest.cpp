// A video's picture as a viewer sees it, from the probe's texts: turned upright, pixel shape
// applied, even sizes, and camera rates kept exact.
#include <gtest/gtest.h>

#include "tasks/ShownPicture.h"

namespace vuvide {
namespace {

// Each case gives the seven probe texts and the picture expected from them. A third text of 90 or
// -90 swaps width and height, while 180 does not. A fourth text of 1.422 stretches the width: 720
// × 1.422 ≈ 1023.8, giving 1024.
TEST(ShownPicture, TurnsStretchesAndKeepsCameraRates) {
  const struct {
    const char* what;
    PictureTexts texts;
    int width;
    int height;
    const char* rate;
  } cases[] = {
      {"plain", {"1920", "1080", "", "1.000", "30000", "1001", "29.970"}, 1920, 1080, "30000/1001"},
      {"phone held upright",
       {"1920", "1080", "90.000", "1.000", "", "", "30.000"},
       1080,
       1920,
       "30"},
      {"turned the other way",
       {"1280", "720", "-90", "", "", "", "59.940"},
       720,
       1280,
       "60000/1001"},
      {"upside down", {"1280", "720", "180.000", "1.000", "25", "1", "25.000"}, 1280, 720, "25"},
      {"wide pixels (DV 16:9)", {"720", "576", "", "1.422", "25", "1", "25.000"}, 1024, 576, "25"},
      {"odd size made even", {"321", "241", "", "", "", "", "23.976"}, 322, 242, "24000/1001"},
      {"24 is not 23.976", {"640", "480", "", "", "24", "1", "24.000"}, 640, 480, "24"},
      {"variable rate near 29.97",
       {"640", "480", "", "", "", "", "29.853"},
       640,
       480,
       "30000/1001"},
      {"an uncommon rate", {"640", "480", "", "", "", "", "12.500"}, 640, 480, "25/2"},
      {"no rate", {"640", "480", "", "", "", "", ""}, 640, 480, ""},
      {"no picture", {"", "", "", "", "", "", ""}, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Odd sizes go up by one to even (321 to 322). Rates near a camera rate come out as its exact
    // fraction: 23.976 as 24000/1001, 59.940 as 60000/1001, and even 29.853 as 30000/1001. Plain
    // 24 stays 24, 12.5 becomes 25/2, and empty texts give zero sizes and no rate.
    const ShownPicture shown = ShownPictureOf(c.texts);
    EXPECT_EQ(shown.width, c.width);
    EXPECT_EQ(shown.height, c.height);
    EXPECT_EQ(shown.frameRate, c.rate);
  }
}

}  // namespace
}  // namespace vuvide
