#pragma once
// The inputs' pictures for the choices that follow the footage, probed at Start (a file
// may have changed since it was added to the list).
#include <string>
#include <vector>

#include "profiles/OptionBuilder.h"
#include "tasks/ShownPicture.h"

namespace vuvide {

// The first input's size and rate, and the size of the input with the most displayed
// pixels (the first of equals). Inputs without a picture count for nothing.
Footage FootageOf(const std::vector<ShownPicture>& pictures);

// Probes every input's picture with the media probe.
Footage ProbeFootage(const std::vector<std::string>& inputs);

}  // namespace vuvide
