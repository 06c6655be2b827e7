#pragma once
// Names and defaults of "Preferences.ini", the file that keeps the user's choices from
// one run to the next: beside a portable program, in the user's config folder otherwise.
#include <string>

namespace vuvide::prefs {

inline constexpr const char* kFileName = "Preferences.ini";
inline constexpr const char* kMain = "Main";
inline constexpr const char* kDefault = "Default";

inline constexpr const char* kOutputFile = "Output File";
inline constexpr const char* kProfile = "Profile";
inline constexpr const char* kTempDir = "Temp Dir";
inline constexpr const char* kAutoOpenDir = "Auto Open Dir";
inline constexpr const char* kAutoExit = "Auto Exit";
inline constexpr const char* kAutoTurnOff = "Auto Turn Off";
inline constexpr const char* kAsk = "Ask";
inline constexpr const char* kOverwrite = "Overwrite";
inline constexpr const char* kRename = "Rename";
inline constexpr const char* kVersion = "Version";
// The folder the task list's file dialogs last used; kept with the others of "Main".
inline constexpr const char* kLastFolder = "Last Folder";

// The program's own version (the build's project version).
inline constexpr const char* kDefaultVersion = VUVIDE_VERSION;

}  // namespace vuvide::prefs
