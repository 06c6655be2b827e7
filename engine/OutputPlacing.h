#pragma once
// The last step of a join whose output name was taken while it ran: the encoder never
// puts its file in place of another one, so it kept the finished file under a hidden name
// beside the output (core/PartialOutput.h), and the job puts it where the user's choice
// says. Nothing is ever replaced that the user did not agree to replace.
#include <string>

namespace vuvide {

struct PlacedOutput {
  std::string path;     // where the joined file is now; empty when it could not be placed
  std::string problem;  // why not
};

// replace: the kept file takes the output's name, replacing the file there. Otherwise it
// takes the first free <baseOutput name>_N<outputExtension> beside baseOutput at this
// very moment (a name taken meanwhile is passed over, never replaced).
PlacedOutput PlaceKeptOutput(const std::string& kept, const std::string& output,
                             const std::string& baseOutput, const std::string& outputExtension,
                             bool replace);

}  // namespace vuvide
