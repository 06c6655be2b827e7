/*
 * Moves the job's kept file to its final name. When replacing was agreed, it goes onto the output.
 * Otherwise it goes to the first <name>_N that a no-replace rename accepts, so a name taken in the
 * meantime is passed over, not overwritten.
 */
#include "engine/OutputPlacing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/PartialOutput.h"
#include "engine/JobCommands.h"

namespace vuvide {
namespace {

// Enough to pass over every name other programs could take in the meantime.
constexpr int kMostIndexes = 100000;

std::string Problem(const std::string& kept, const std::string& to) {
  return "the joined file \"" + kept + "\" cannot be named \"" + to + "\": " + std::strerror(errno);
}

}  // namespace

PlacedOutput PlaceKeptOutput(const std::string& kept, const std::string& output,
                             const std::string& baseOutput, const std::string& outputExtension,
                             bool replace) {
  if (replace) {
    if (std::rename(kept.c_str(), output.c_str()) == 0) return {output, {}};
    return {{}, Problem(kept, output)};
  }
  for (int index = 1; index <= kMostIndexes; ++index) {
    const std::string candidate = RenamedOutput(baseOutput, outputExtension, index);
    if (encoder::RenameNoReplace(kept, candidate) == 0) return {candidate, {}};
    // Only an existing name moves the search on to the next index. Any other rename error ends it
    // with its reason.
    if (errno != EEXIST) return {{}, Problem(kept, candidate)};
  }
  return {{}, Problem(kept, RenamedOutput(baseOutput, outputExtension, kMostIndexes))};
}

}  // namespace vuvide
