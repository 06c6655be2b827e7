#pragma once
// A real web browser's view of a video: headless Chromium plays it from a one-folder web
// server on 127.0.0.1 and tells what its <video> element shows.
#include <gtest/gtest.h>

#include <string>

namespace vuvide::test {

// Plays `video` (an .mp4 or .webm) muted in headless Chromium, with a fresh browser profile
// and nothing fetched from elsewhere; `workDir` (ending in "/") holds the page, the served
// copy and the profile. Succeeds when the <video> shows a picture of width x height, has
// decoded frames and reports no error; the message gives the page's answer.
::testing::AssertionResult BrowserShowsPicture(const std::string& video, const std::string& workDir,
                                               int width, int height);

}  // namespace vuvide::test
