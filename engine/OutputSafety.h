#pragma once
// What keeps a job's output away from the user's other files: the output is never one
// of the inputs and never lies in a folder of intermediates, the encoder's unfinished
// file is known by name (core/PartialOutput.h) so that a killed run's leftover can
// go, and the rename choice only ever takes a free name.
#include <string>
#include <vector>

namespace vuvide {

// True when a and b are one file: the same device and inode when both exist (symbolic
// and hard links followed), otherwise the same path once made canonical (symbolic links
// in its folders resolved, "." and ".." removed).
bool SameFile(const std::string& a, const std::string& b);

// True when path lies inside the folder of job folders that JobFolder keeps directly
// inside tempFolder (compared canonically), where intermediates come and go.
bool InJobFolder(const std::string& path, const std::string& tempFolder);

// Why the job must not write output: it is the same file as one of the inputs (the
// first such input is named), or it lies in a folder of intermediates inside
// tempFolder. Empty when the output is safe to write.
std::string OutputProblem(const std::vector<std::string>& inputs, const std::string& output,
                          const std::string& tempFolder);

// The renamed output for an output that exists: the first <name>_N<outputExtension>
// (N = 1, 2, ...) beside it under which nothing exists yet (not even a dangling link).
std::string FreeRenamedOutput(const std::string& output, const std::string& outputExtension);

}  // namespace vuvide
