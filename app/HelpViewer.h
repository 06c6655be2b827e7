#pragma once
// What the Help button opens: the help file in the desktop's CHM viewer or, on a desktop
// without one, the same pages as HTML in the web browser.
#include <string>

namespace vuvide {

// True when the desktop's MIME database names an installed program for CHM files. It
// runs xdg-mime, which may take seconds: the caller keeps the answer.
bool ChmViewerRegistered();

}  // namespace vuvide
