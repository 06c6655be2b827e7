/*
 * Runs shell commands through popen and turns their wait status into an exit code. RunCommand
 * throws on a non-zero code and Duration reads ffprobe's answer. MakeClip builds one ffmpeg
 * command from a ClipSpec, writing below kRecipeDir, and hands it to the clip cache, which copies
 * the result to the path.
 */
#include "tests/support/Clips.h"

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "tests/support/ClipCache.h"

namespace vuvide::test {

// Closes the quote around each single quote and writes that quote escaped: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

int RunCommandStatus(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::string text;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
  const int status = pclose(pipe);
  // The output is kept even when the command fails, so RunCommand can put it in its message.
  if (output) *output = std::move(text);
  if (status == -1) return -1;
  // A signal gives the shell's convention of 128 + its number: a SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunCommand(const std::string& command) {
  std::string output;
  if (RunCommandStatus(command, &output) != 0)
    throw std::runtime_error("command failed: " + command + "\n" + output);
  return output;
}

double Duration(const std::string& file) {
  std::string output;
  if (RunCommandStatus("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                           ShellQuote(file) + " 2>/dev/null",
                       &output) != 0)
    return 0;
  return std::atof(output.c_str());
}

std::string MakeClip(const std::string& path, const ClipSpec& spec) {
  std::string cmd =
      "ffmpeg -nostdin -v error -y -f lavfi -i " +
      ShellQuote("testsrc2=size=" + std::to_string(spec.width) + "x" + std::to_string(spec.height) +
                 ":rate=" + std::to_string(spec.fps) + ":duration=" + std::to_string(spec.seconds));
  if (spec.audio) {
    cmd += " -f lavfi -i " +
           ShellQuote("sine=frequency=440:sample_rate=" + std::to_string(spec.sampleRate) +
                      ":duration=" + std::to_string(spec.seconds)) +
           " -ac " + std::to_string(spec.channels);
  }
  // Only the extension of path reaches the command, so ffmpeg picks the container from it.
  const std::string name = "clip" + std::filesystem::path(path).extension().string();
  // 2>&1 puts ffmpeg's errors into the output that a failing RunCommand reports.
  cmd += " -shortest " + spec.extraArgs + " " + ShellQuote(kRecipeDir + name) + " 2>&1";
  return CachedClip({cmd}, name, path);
}

}  // namespace vuvide::test
