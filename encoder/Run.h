#pragma once
// One run of asapi.dll: the inputs of a command line read one after another on a reading
// thread, encoded on this one into the output. Prints the inputs and the output it found,
// a status line per picture, and, when it fails, a last line with the reason.
#include <string>
#include <vector>

namespace vuvide::encoder {

// Returns the exit status (see Failure.h).
int Run(const std::vector<std::string>& args);

}  // namespace vuvide::encoder
