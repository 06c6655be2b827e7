#pragma once
// The per-user folders of the XDG base directory rules, each with the program's own
// subfolder "vuvide/". A variable that is unset, empty or not an absolute path counts as
// unset (the rules say so), and the documented default under $HOME is used instead.
// Every folder returned ends in the separator. Nothing is created here.
#include <string>

namespace vuvide {

enum class UserFolder {
  Config,  // $XDG_CONFIG_HOME, default ~/.config: preferences of an installed program
  Cache,   // $XDG_CACHE_HOME, default ~/.cache: the default temp folder
  Data,    // $XDG_DATA_HOME, default ~/.local/share: the user's own profiles
  State,   // $XDG_STATE_HOME, default ~/.local/state: job logs
};

// The base folder itself ("$XDG_CONFIG_HOME/"), without the program's subfolder.
std::string UserBaseFolder(UserFolder kind);

// The program's folder inside it ("$XDG_CONFIG_HOME/vuvide/").
std::string UserProgramFolder(UserFolder kind);

}  // namespace vuvide
