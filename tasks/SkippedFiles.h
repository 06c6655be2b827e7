#pragma once
// The files an adding operation (a folder, a drop, the command line, the input file
// dialog) could not add, each with its reason. The operation goes on with the other
// files and tells them all in one message at its end.
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vuvide {

struct SkippedFile {
  std::string path;
  // Words that follow the quoted path: "is not a video: ...", "cannot be read: ...".
  std::string reason;
};

// True when text is well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The path as a text that can be shown: what is valid UTF-8 stays as it is, every other
// byte is written as \xNN.
std::string ShowablePath(std::string_view path);

// Why the file cannot be added before it is probed: its name is not valid UTF-8 (the
// window and the media library work in Unicode), it cannot be opened for reading, or it
// is no plain file (a pipe, a device, a folder). Empty when it can be read.
std::string CannotAddReason(const std::string& path);

// The reason for a file or folder that could not be opened or listed.
std::string CannotReadReason(const std::error_code& error);

// The reason for a file the media probe failed on, the probe's own message kept.
std::string NotAVideoReason(const std::string& probeMessage);

// One message for the user: a line for each file, the path quoted and its reason. A long
// list is cut after the first files with a line that says how many more there are.
std::string SkippedFilesMessage(const std::vector<SkippedFile>& skipped);

inline constexpr const char* kSkippedFilesCaption = "Files Not Added";

}  // namespace vuvide
