/*
 * Builds the encoder command-line texts and file names of a job and prepares its temp folder; the
 * functions share no state. Each row's conversion writes to its IntermediatePath name, and
 * JoiningCommandLine lists those names in the order given. LastReasonLine picks a failed run's
 * reason out of its output.
 */
#include "engine/JobCommands.h"

#include <sys/stat.h>

#include "core/AppLocations.h"
#include "core/PathRoutines.h"
#include "engine/CommandLine.h"
#include "engine/EncoderWarnings.h"

namespace vuvide {
namespace {

// Creates one level of folder; true when the folder exists afterwards.
bool MakeFolder(const std::string& folder) {
  if (DirectoryExists(folder)) return true;
  // mkdir makes only one level, so a missing parent makes this fail and PrepareTempFolder moves on
  // to the fallback.
  return mkdir(folder.c_str(), 0777) == 0 && DirectoryExists(folder);
}

}  // namespace

std::string IntermediatePath(const std::string& tempFolder, int row) {
  return tempFolder + std::to_string(row) + ".avi";
}

std::string ConversionCommandLine(const std::string& input, const std::string& intermediate,
                                  const std::string& frameSize, const std::string& frameRate,
                                  const std::string& videoOptions) {
  const std::string files = " " + QuoteArgument(input) + " -o " + QuoteArgument(intermediate);
  // With video options the sound is written uncompressed (pcm) and the options choose the video
  // encoding; without them mp3lame and lavc are used.
  if (!videoOptions.empty())
    return files + " -oac pcm" + videoOptions + " -ofps " + frameRate + " -vf scale=" + frameSize;
  return files + " -oac mp3lame -ovc lavc -ofps " + frameRate + " -vf scale=" + frameSize;
}

std::string JoiningCommandLine(const std::vector<std::string>& intermediates,
                               const std::string& output, const std::string& options) {
  std::string inputList;
  for (const auto& intermediate : intermediates) inputList += " " + QuoteArgument(intermediate);
  return inputList + " " + "-o" + " " + QuoteArgument(output) + " " + options;
}

std::string RenamedOutput(const std::string& output, const std::string& outputExtension,
                          int index) {
  return ExtractFilePath(output) + NameWithoutExtension(ExtractFileName(output)) + "_" +
         std::to_string(index) + outputExtension;
}

std::string WithOutputExtension(const std::string& output, const std::string& outputExtension) {
  // Example: "a.AVI" with ".avi" stays "a.AVI", while "a.mkv" with ".avi" becomes "a.mkv.avi".
  if (LowerAscii(ExtractFileExt(output)) == LowerAscii(outputExtension)) return output;
  return output + outputExtension;
}

std::string PrepareTempFolder(const std::string& tempDir, const std::string& fallbackFolder,
                              std::string& problem) {
  problem.clear();
  if (tempDir.empty()) {
    problem = "No temp folder is set. Please choose one in the Settings.";
    return {};
  }
  const std::string folder = AddTrailingBackslash(tempDir);
  // The preference folder gets only a one-level create, while the fallback gets its whole chain of
  // parents.
  if (MakeFolder(folder)) return folder;
  const std::string fallback = AddTrailingBackslash(fallbackFolder);
  if (ForceDirectories(fallback)) return fallback;
  problem = "Unable to create the temp folder " + folder + " or " + fallback +
            ". Please choose another temp folder in the Settings.";
  return {};
}

std::string LastReasonLine(std::string_view output) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\0'; };
  std::size_t end = output.size();
  while (end > 0) {
    std::size_t start = end;
    while (start > 0 && output[start - 1] != '\n' && output[start - 1] != '\r') --start;
    std::string_view line = output.substr(start, end - start);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    if (!line.empty() && line.find("Pos:") == std::string_view::npos &&
        !line.starts_with(kWarningPrefix)) {
      std::string text(line);
      // NUL bytes inside the line are dropped, not only those around it.
      std::erase(text, '\0');
      return text;
    }
    // Steps over one line-end byte; for "\r\n" the next pass sees an empty line between the two
    // bytes and skips it.
    end = start > 0 ? start - 1 : 0;
  }
  return {};
}

}  // namespace vuvide
