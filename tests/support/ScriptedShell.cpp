/*
 * Each override records its arguments before answering, then takes the front of its own queue,
 * falling back to a fixed answer when that queue is empty.
 */
#include "tests/support/ScriptedShell.h"

namespace vuvide::test {

MsgResult ScriptedShell::messageBox(const MessageRequest& request) {
  messages.push_back({request.owner, request.text, request.caption, request.icon, request.buttons,
                      request.defaultButton, request.extraButton});
  if (!messageAnswers.empty()) {
    const MsgResult answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
  }
  // With an empty queue, a box with buttons other than Ok gets whatever its defaultButton is,
  // while a plain Ok box gets Ok.
  if (request.buttons != MsgButtons::Ok) return request.defaultButton;
  return MsgResult::Ok;
}

QStringList ScriptedShell::openFiles(QWidget*, const FileDialogSpec& spec) {
  openFilesCalls.push_back(spec);
  // An empty list is how a cancelled file dialog answers.
  if (openFilesAnswers.empty()) return {};
  QStringList answer = openFilesAnswers.front();
  openFilesAnswers.pop_front();
  return answer;
}

std::optional<QString> ScriptedShell::saveFile(QWidget*, const FileDialogSpec& spec) {
  saveFileCalls.push_back(spec);
  // A queued std::nullopt also cancels, so a test can cancel one dialog and answer the next.
  if (saveFileAnswers.empty()) return std::nullopt;
  auto answer = saveFileAnswers.front();
  saveFileAnswers.pop_front();
  return answer;
}

std::optional<QString> ScriptedShell::browseFolder(QWidget*, const QString& text,
                                                   const QString& startFolder) {
  browseFolderTexts.push_back(text);
  browseFolderStarts.push_back(startFolder);
  if (browseFolderAnswers.empty()) return std::nullopt;
  auto answer = browseFolderAnswers.front();
  browseFolderAnswers.pop_front();
  return answer;
}

bool ScriptedShell::shellOpen(QWidget*, const QString& target) {
  opened.push_back(target);
  // Unscripted opens succeed.
  if (shellOpenAnswers.empty()) return true;
  const bool answer = shellOpenAnswers.front();
  shellOpenAnswers.pop_front();
  return answer;
}

void ScriptedShell::prepareNotifications() {
  ++notificationsPrepared;
}

void ScriptedShell::showNotification(const Notification& notification) {
  notifications.push_back(notification);
}

// Only counted, so a test can check a power-off was asked for without one happening.
void ScriptedShell::powerOff() {
  ++powerOffCalls;
}

}  // namespace vuvide::test
