#pragma once
// What the Help button opens: the help file in the desktop's CHM viewer or, on a desktop
// without one, the same pages as HTML in the web browser.
#include <string>

namespace vuvide {

// True when the desktop's MIME database names an installed program for CHM files. The
// database is asked at the first call; later calls in the session get that answer.
bool ChmViewerRegistered();

// The help file, or its HTML pages when they are there and the help file is not, or no
// CHM viewer is registered.
std::string HelpTarget(const std::string& helpFile);

}  // namespace vuvide
