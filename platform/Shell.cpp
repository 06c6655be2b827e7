/*
 * Helpers that every Shell user shares: a dialog start path taken from a text box, a message
 * request with the usual defaults, and the program's error box built on them.
 */
#include "platform/Shell.h"

#include <QFileInfo>

#include "core/Failure.h"
#include "core/ProgramInfo.h"

namespace vuvide {

QString FileStartPath(const QString& text) {
  // A bare name has no folder of its own: the working folder is none the user chose.
  if (!text.contains('/')) return {};
  const QFileInfo file(text);
  return QFileInfo(file.absolutePath()).isDir() ? file.absoluteFilePath() : QString();
}

MessageRequest Message(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                       MsgButtons buttons, std::optional<MsgResult> defaultButton) {
  MessageRequest request;
  request.owner = owner;
  request.text = text;
  request.caption = caption;
  request.icon = icon;
  request.buttons = buttons;
  request.defaultButton =
      defaultButton.value_or(buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes);
  return request;
}

void ShowErrorBox(Shell& shell, QWidget* owner, const QString& message) {
  shell.messageBox(Message(owner, QString::fromStdString(WithFullStop(message.toStdString())),
                           QString::fromUtf8(kProductName), MsgIcon::Error));
}

}  // namespace vuvide
