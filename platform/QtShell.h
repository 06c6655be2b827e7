#pragma once
// The real seams: Qt's dialogs, the desktop's opener and notification service, and the
// system's power-off.
#include <memory>

#include "platform/Shell.h"

class QFileDialog;

namespace vuvide {

class DesktopNotifier;

class QtShell final : public Shell {
 public:
  QtShell();
  ~QtShell() override;
  MsgResult messageBox(const MessageRequest& request) override;
  QStringList openFiles(QWidget* owner, const FileDialogSpec& spec) override;
  std::optional<QString> saveFile(QWidget* owner, const FileDialogSpec& spec) override;
  std::optional<QString> browseFolder(QWidget* owner, const QString& text,
                                      const QString& startFolder) override;
  bool shellOpen(QWidget* owner, const QString& target) override;
  void prepareNotifications() override;
  void showNotification(const Notification& notification) override;
  void powerOff() override;

 private:
  // Made when the first job starts: a session that runs no job never talks to the bus.
  std::unique_ptr<DesktopNotifier> notifier_;
};

// "A|*.a;*.b|B|*.c" in the form Qt's dialogs take: "A (*.a *.b)", "B (*.c)".
// "*.*" becomes "*" so that names without a dot are listed too.
QStringList ToQtFilters(const QString& filter);

// Sets up the output file dialog: types and default extension of spec. It asks no
// question about an existing file: Start asks that, as the overwrite choice says.
void SetUpSaveDialog(QFileDialog& dialog, const FileDialogSpec& spec);

}  // namespace vuvide
