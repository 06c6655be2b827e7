/*
 * Resolves the XDG base folders. RuleFor picks the variable and the home-relative default for each
 * kind. AbsoluteVariable accepts only values that start with "/". HomeFolder falls back from $HOME
 * to the account entry and finally to "/". UserBaseFolder joins these and ends the result in the
 * separator, and UserProgramFolder appends the program's subfolder.
 */
#include "core/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/PathRoutines.h"

namespace vuvide {
namespace {

struct FolderRule {
  const char* variable;
  const char* underHome;
};

FolderRule RuleFor(UserFolder kind) {
  switch (kind) {
    case UserFolder::Config:
      return {"XDG_CONFIG_HOME", ".config"};
    case UserFolder::Cache:
      return {"XDG_CACHE_HOME", ".cache"};
    case UserFolder::Data:
      return {"XDG_DATA_HOME", ".local/share"};
    case UserFolder::State:
      return {"XDG_STATE_HOME", ".local/state"};
  }
  // This is reached only for a value outside the four enumerators, which is treated as Config.
  return {"XDG_CONFIG_HOME", ".config"};
}

std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable, an empty one or a relative one such as "~/x" all give "", which callers
  // treat as absent.
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

// $HOME, or the account's home folder when HOME is not set (as under some services).
std::string HomeFolder() {
  std::string home = AbsoluteVariable("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  // With no home at all, the Config default becomes "/.config/".
  return "/";
}

}  // namespace

std::string UserBaseFolder(UserFolder kind) {
  const FolderRule rule = RuleFor(kind);
  std::string folder = AbsoluteVariable(rule.variable);
  // For example, HOME=/home/u with no XDG_DATA_HOME gives "/home/u/.local/share/".
  if (folder.empty()) folder = AddTrailingBackslash(HomeFolder()) + rule.underHome;
  return AddTrailingBackslash(folder);
}

std::string UserProgramFolder(UserFolder kind) {
  return UserBaseFolder(kind) + "vuvide" + kPathSeparator;
}

}  // namespace vuvide
