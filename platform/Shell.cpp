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

void ShowErrorBox(Shell& shell, QWidget* owner, const QString& message) {
  MessageRequest request;
  request.owner = owner;
  request.text = QString::fromStdString(WithFullStop(message.toStdString()));
  request.caption = QString::fromUtf8(kProductName);
  request.icon = MsgIcon::Error;
  shell.messageBox(request);
}

}  // namespace vuvide
