#pragma once
// Generated clips kept between test runs in the build tree. A clip is keyed by the text of
// the commands that make it (and the ffmpeg that runs them), so a changed recipe makes a
// new clip and an unchanged one is made once for every test that asks for it.
#include <string>
#include <vector>

namespace vuvide::test {

// The folder that a recipe's commands write into; CachedClip puts a real folder in its place.
inline constexpr const char* kRecipeDir = "@RECIPE_DIR@/";

// Runs `recipe` (shell commands writing their files below kRecipeDir) unless the cache has
// its files already, then copies the recipe's file `name` to `target`; returns `target`.
// The cache is the folder VUVIDE_CLIP_CACHE names (set for every test by the build), else
// one in the temporary folder. Throws std::runtime_error when a command fails.
std::string CachedClip(const std::vector<std::string>& recipe, const std::string& name,
                       const std::string& target);

}  // namespace vuvide::test
