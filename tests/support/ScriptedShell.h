#pragma once
// The seam double for tests: records every call and answers from scripted queues.
// An empty queue answers "cancel" for dialogs and the button's default for message
// boxes (Ok, or the default button of a question). MsgResult::Extra presses a box's
// extra button.
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "platform/Shell.h"

namespace vuvide::test {

struct RecordedMessage {
  QWidget* owner = nullptr;
  QString text;
  QString caption;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  MsgResult defaultButton = MsgResult::Ok;
  QString extraButton;
};

class ScriptedShell final : public Shell {
 public:
  MsgResult messageBox(const MessageRequest& request) override;
  QStringList openFiles(QWidget* owner, const FileDialogSpec& spec) override;
  std::optional<QString> saveFile(QWidget* owner, const FileDialogSpec& spec) override;
  std::optional<QString> browseFolder(QWidget* owner, const QString& text,
                                      const QString& startFolder) override;
  bool shellOpen(QWidget* owner, const QString& target) override;
  void prepareNotifications() override;
  void showNotification(const Notification& notification) override;
  void powerOff() override;

  // Scripted answers, taken in order.
  std::deque<MsgResult> messageAnswers;
  std::deque<QStringList> openFilesAnswers;
  std::deque<std::optional<QString>> saveFileAnswers;
  std::deque<std::optional<QString>> browseFolderAnswers;
  // Whether the desktop had a program for what is opened; none left: it had.
  std::deque<bool> shellOpenAnswers;

  // Recorded calls.
  std::vector<RecordedMessage> messages;
  std::vector<FileDialogSpec> openFilesCalls;
  std::vector<FileDialogSpec> saveFileCalls;
  std::vector<QString> browseFolderTexts;
  std::vector<QString> browseFolderStarts;
  std::vector<QString> opened;
  int notificationsPrepared = 0;
  std::vector<Notification> notifications;
  int powerOffCalls = 0;
};

}  // namespace vuvide::test
