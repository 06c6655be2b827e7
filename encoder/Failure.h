#pragma once
// How a run of asapi.dll ends when it cannot finish: a one-line reason that names the file
// concerned, and the exit status that goes with it.
#include <stdexcept>
#include <string>
#include <string_view>

namespace vuvide::encoder {

inline constexpr int kExitDone = 0;
inline constexpr int kExitCommandLine = 1;  // the command line cannot be carried out
inline constexpr int kExitInput = 2;        // an input cannot be read or decoded
inline constexpr int kExitOutput = 3;       // the output cannot be encoded or written

class Failure : public std::runtime_error {
 public:
  Failure(int exitCode, const std::string& reason)
      : std::runtime_error(reason), exitCode_(exitCode) {}
  int exitCode() const { return exitCode_; }

 private:
  int exitCode_;
};

// A file name as reasons show it: in double quotes.
inline std::string Quoted(std::string_view path) {
  return "\"" + std::string(path) + "\"";
}

[[noreturn]] inline void InputFailure(std::string_view path, const std::string& why) {
  throw Failure(kExitInput, "Cannot read " + Quoted(path) + ": " + why);
}

[[noreturn]] inline void OutputFailure(std::string_view path, const std::string& why) {
  throw Failure(kExitOutput, "Cannot write " + Quoted(path) + ": " + why);
}

[[noreturn]] inline void EncodeFailure(std::string_view path, const std::string& why) {
  throw Failure(kExitOutput, "Cannot encode " + Quoted(path) + ": " + why);
}

}  // namespace vuvide::encoder
