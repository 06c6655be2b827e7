#include "core/AppLocations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/Failure.h"
#include "core/IniFile.h"
#include "core/PathRoutines.h"
#include "core/Preferences.h"
#include "core/UserFolders.h"

namespace vuvide {
namespace {
namespace fs = std::filesystem;

constexpr const char* kProfilesFolder = "Profiles";
constexpr const char* kProfileExtension = ".bpf";

bool FolderWritable(const std::string& folder) {
  if (::access(folder.c_str(), W_OK) != 0) return false;
  if (::geteuid() != 0) return true;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return false;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Makes file as a copy of source unless it exists already. The copy is written beside
// it under a name of its own and then linked into place, so that a second copy of the
// program starting at the same moment sees either no file or the whole one.
void CopyIfMissing(const std::string& source, const std::string& file) {
  if (FileExists(file)) return;
  std::ifstream in(source, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  if (!in) return;
  std::string temp = file + ".XXXXXX";
  const int descriptor = ::mkstemp(temp.data());
  if (descriptor < 0) return;
  const std::string data = content.str();
  const bool written =
      ::write(descriptor, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  // The same permissions as any file the program writes (mkstemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  if (::close(descriptor) == 0 && written && ::link(temp.c_str(), file.c_str()) != 0) {
    // Another copy of the program put its file there first, or the folder refused the
    // link: either way the caller goes on with whatever file is there now.
  }
  ::unlink(temp.c_str());
}

// The keys of the preferences file that only the factory file sets.
struct FactoryKey {
  const char* section;
  const char* key;
};
constexpr FactoryKey kFactoryKeys[] = {
    {prefs::kMain, prefs::kVersion},        {prefs::kDefault, prefs::kOutputFile},
    {prefs::kDefault, prefs::kAutoOpenDir}, {prefs::kDefault, prefs::kAutoExit},
    {prefs::kDefault, prefs::kAutoTurnOff}, {prefs::kDefault, prefs::kAsk},
    {prefs::kDefault, prefs::kOverwrite},   {prefs::kDefault, prefs::kRename},
};

// Brings the factory's own values into the user's file where they differ. A key the
// factory file lacks is left as the user's file has it. Each file is read once; the
// writes touch only keys already compared.
void FollowFactoryValues(const std::string& factory, const std::string& file) {
  const IniSnapshot factoryValues(factory);
  const IniSnapshot userValues(file);
  for (const auto& [section, key] : kFactoryKeys) {
    const std::optional<std::string> value = factoryValues.Value(section, key);
    if (!value || userValues.Value(section, key) == value) continue;
    try {
      WriteIniString(file, section, key, *value);
    } catch (const Failure&) {
      // An unwritable file: the program's first own write names it in the error box.
      return;
    }
  }
}

}  // namespace

bool IsPortableFolder(const std::string& appDir) {
  return FolderWritable(appDir) && !fs::exists(fs::path(appDir) / kInstalledMarker);
}

std::string PreparePreferencesFile(const std::string& appDir) {
  const std::string factory = appDir + prefs::kFileName;
  if (IsPortableFolder(appDir)) return factory;
  const std::string folder = UserProgramFolder(UserFolder::Config);
  const std::string file = folder + prefs::kFileName;
  if (ForceDirectories(folder) && FileExists(factory)) {
    CopyIfMissing(factory, file);
    FollowFactoryValues(factory, file);
  }
  return file;
}

std::string DefaultTempFolder(const std::string& appDir) {
  const std::string base = IsPortableFolder(appDir) ? AddTrailingBackslash(appDir)
                                                    : UserProgramFolder(UserFolder::Cache);
  return base + "temp" + kPathSeparator;
}

std::vector<std::string> ProfileFolders(const std::string& appDir) {
  const std::string installed = appDir + kProfilesFolder + kPathSeparator;
  if (IsPortableFolder(appDir)) return {installed};
  return {UserProgramFolder(UserFolder::Data) + kProfilesFolder + kPathSeparator, installed};
}

std::vector<std::string> ListProfileNames(const std::string& appDir) {
  std::vector<std::string> names;
  for (const auto& folder : ProfileFolders(appDir))
    for (const auto& file : ListFilesWithExtension(folder, kProfileExtension))
      names.push_back(NameWithoutExtension(file));
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string ProfileFile(const std::string& appDir, const std::string& name) {
  const std::string installed =
      appDir + kProfilesFolder + kPathSeparator + name + kProfileExtension;
  if (name.empty()) return installed;
  for (const auto& folder : ProfileFolders(appDir)) {
    const std::string path = folder + name + kProfileExtension;
    if (FileExists(path)) return path;
    // A.BPF is listed as A too; on a case-sensitive file system the path must name it.
    for (const auto& file : ListFilesWithExtension(folder, kProfileExtension))
      if (NameWithoutExtension(file) == name) return folder + file;
  }
  return installed;
}

std::string HelpPagesIndex(const std::string& helpFile) {
  return ExtractFilePath(helpFile) + "help" + kPathSeparator + "index.html";
}

std::string ChooseHelpTarget(const std::string& helpFile,
                             const std::function<bool()>& viewerRegistered) {
  const std::string pages = HelpPagesIndex(helpFile);
  if (!FileExists(pages)) return helpFile;
  if (FileExists(helpFile) && viewerRegistered()) return helpFile;
  return pages;
}

bool DesktopEntryInstalled(const std::string& desktopId) {
  if (desktopId.empty() || desktopId.find(kPathSeparator) != std::string::npos) return false;
  std::vector<std::string> folders = {UserBaseFolder(UserFolder::Data)};
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream list(
      dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs : "/usr/local/share:/usr/share");
  for (std::string folder; std::getline(list, folder, ':');)
    if (!folder.empty() && folder.front() == kPathSeparator)
      folders.push_back(AddTrailingBackslash(folder));
  return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
    return FileExists(folder + "applications" + kPathSeparator + desktopId);
  });
}

}  // namespace vuvide
