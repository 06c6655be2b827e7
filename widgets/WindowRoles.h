#pragma once
// Screen readers learn a window's kind from its role. The program's windows are plain
// widgets (the dialogs are not QDialogs: they must not wait for the user), which Qt
// exposes with no window role; this gives the main window the role of a window and the
// dialogs that of a dialog.
namespace vuvide {

// Installs the roles once; every window of the program calls it.
void InstallWindowRoles();

}  // namespace vuvide
