#pragma once
// Where the program keeps and finds its files.
//
// A program folder that the user may write and that the install rules did not put in
// place is portable: everything lives beside the program, as in the build tree or a
// copied folder. An installed program folder (read-only for the user, or carrying the
// install marker) only supplies the factory files; what belongs to the user goes to the
// per-user folders of the XDG rules:
//   preferences     $XDG_CONFIG_HOME/vuvide/Preferences.ini, first copied from the factory file
//   temp folder     $XDG_CACHE_HOME/vuvide/temp/
//   own profiles    $XDG_DATA_HOME/vuvide/Profiles/, listed with the installed ones
#include <functional>
#include <string>
#include <vector>

namespace vuvide {

// The file the install rules put into the program folder. It makes the folder an
// installed one even where the user may write to it (root, or an install under the
// user's own prefix, which a reinstall would overwrite).
inline constexpr const char* kInstalledMarker = "Installed.txt";

// True when the program folder keeps the user's files itself: the user may write to it
// and it holds no install marker. Root may write anywhere, so for root a folder that has
// no write permission bit at all counts as read-only.
bool IsPortableFolder(const std::string& appDir);

// The preferences file of the program in appDir, ready for use. Portable: appDir +
// "Preferences.ini". Installed: the per-user file. It is made on first use as a copy of
// the factory file beside the program; afterwards the values the program never writes
// ("Version" of "Main" and the section "Default") follow the factory file, so that an
// upgrade brings its new ones. Nothing is thrown: a per-user file that cannot be made
// reads as missing, and the first write reports it as any unwritable file.
std::string PreparePreferencesFile(const std::string& appDir);

// The default temp folder, which is also where the intermediates go when the chosen temp
// folder cannot be made: appDir + "temp/" when portable, else the per-user cache's.
std::string DefaultTempFolder(const std::string& appDir);

// The folders that hold profiles, the one whose profile wins a shared name first: the
// user's own folder (installed only), then appDir + "Profiles/".
std::vector<std::string> ProfileFolders(const std::string& appDir);

// The names the profile chooser lists: each profile name of those folders once, in
// ascending order without regard to letter case.
std::vector<std::string> ListProfileNames(const std::string& appDir);

// The file of a listed profile: in the first folder that has it, with whatever letter
// case its extension has there. A name no folder has gives appDir + "Profiles/" + name +
// ".bpf", which does not exist.
std::string ProfileFile(const std::string& appDir, const std::string& name);

// The help pages as HTML, kept in "help/" beside the compiled help file.
std::string HelpPagesIndex(const std::string& helpFile);

// What Help opens: the help file itself, or the HTML pages when they are there and the
// help file is missing or the desktop has no program for it (viewerRegistered is asked
// only when both are there).
std::string ChooseHelpTarget(const std::string& helpFile,
                             const std::function<bool()>& viewerRegistered);

// What Help says when the desktop has no program to show it: where the pages are.
std::string HelpUnavailableText(const std::string& helpFile);

// Whether a desktop entry of that id (as "xchm.desktop") is installed for this user:
// in $XDG_DATA_HOME/applications/ or the applications/ folder of an $XDG_DATA_DIRS entry.
bool DesktopEntryInstalled(const std::string& desktopId);

}  // namespace vuvide
