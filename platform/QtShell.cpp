/*
 * Implements Shell with Qt's own widgets and services. Dialog requests arrive as plain specs:
 * ToQtFilters turns the pipe-separated filter text into Qt's name filters, SetUp applies the
 * filters, extension and start path that both file dialogs share, and SetUpSaveDialog adds the
 * save mode on top of SetUp. Message boxes map the program's icon, button and result enums onto
 * QMessageBox's. Notifications go through a DesktopNotifier made on first need and kept for the
 * shell's life.
 */
#include "platform/QtShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "core/ProgramInfo.h"
#include "platform/DesktopNotifier.h"

namespace vuvide {

QStringList ToQtFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList result;
  // Walks description/pattern pairs, and a trailing description without patterns is dropped.
  // Example: "Videos (*.avi)|*.avi;*.mkv|All|*.*" gives "Videos (*.avi *.mkv)" and "All (*)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    // Drop the description's own "(pattern)" tail: Qt shows the patterns itself.
    const int paren = description.lastIndexOf('(');
    // The paren > 0 test keeps a description that starts with its parenthesis.
    if (paren > 0 && description.endsWith(')')) description = description.left(paren).trimmed();
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns)
      if (p == "*.*") p = "*";
    result << description + " (" + patterns.join(' ') + ")";
  }
  return result;
}

MsgResult QtShell::messageBox(const MessageRequest& request) {
  QMessageBox box(request.owner);
  box.setWindowTitle(request.caption);
  // Texts may break lines the Windows way round ("\n\r"); Qt would draw that as two
  // line breaks.
  QString text = request.text;
  // Both orders become one line break: "a\n\rb" and "a\r\nb" each give "a\nb".
  text.replace("\n\r", "\n").replace("\r\n", "\n");
  box.setText(text);
  switch (request.icon) {
    case MsgIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MsgIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  // Every question box takes this branch and returns inside it, so only an OK box ever gets the
  // extra button.
  if (request.buttons != MsgButtons::Ok) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (request.buttons == MsgButtons::YesNoToAll)
      buttons |= QMessageBox::YesToAll | QMessageBox::NoToAll;
    box.setStandardButtons(buttons);
    // Only No is honoured as another default, so YesToAll or NoToAll named as the default still
    // gives Yes.
    box.setDefaultButton(request.defaultButton == MsgResult::No ? QMessageBox::No
                                                                : QMessageBox::Yes);
    // Escape answers No, even beside "No to All".
    box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
      case QMessageBox::Yes:
        return MsgResult::Yes;
      case QMessageBox::YesToAll:
        return MsgResult::YesToAll;
      case QMessageBox::NoToAll:
        return MsgResult::NoToAll;
      // No, Escape and any other outcome answer No.
      default:
        return MsgResult::No;
    }
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  QPushButton* extra = nullptr;
  if (!request.extraButton.isEmpty())
    extra = box.addButton(request.extraButton, QMessageBox::ActionRole);
  box.exec();
  // Enter or Escape leaves OK as the result, and Extra comes only when that button itself ended
  // the box.
  return extra && box.clickedButton() == extra ? MsgResult::Extra : MsgResult::Ok;
}

namespace {
void SetUp(QFileDialog& dialog, const FileDialogSpec& spec) {
  const QStringList filters = ToQtFilters(spec.filter);
  dialog.setNameFilters(filters);
  // An index outside the list leaves the dialog's own choice of filter.
  if (spec.selectedFilter >= 0 && spec.selectedFilter < filters.size())
    dialog.selectNameFilter(filters[spec.selectedFilter]);
  dialog.setDefaultSuffix(spec.defaultExtension);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
  // With no start path, the dialog opens where Qt places it.
  if (spec.startPath.isEmpty()) return;
  const QFileInfo start(spec.startPath);
  // A folder opens as it is, and anything else, even a file not yet there, opens in its folder
  // with its name proposed.
  if (start.isDir()) {
    dialog.setDirectory(start.absoluteFilePath());
  } else {
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
  }
}
}  // namespace

QStringList QtShell::openFiles(QWidget* owner, const FileDialogSpec& spec) {
  QFileDialog dialog(owner);
  SetUp(dialog, spec);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(spec.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  // Cancel gives an empty list.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

void SetUpSaveDialog(QFileDialog& dialog, const FileDialogSpec& spec) {
  SetUp(dialog, spec);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
}

std::optional<QString> QtShell::saveFile(QWidget* owner, const FileDialogSpec& spec) {
  QFileDialog dialog(owner);
  SetUpSaveDialog(dialog, spec);
  // A save dialog accepted without a file counts as cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

std::optional<QString> QtShell::browseFolder(QWidget* owner, const QString& text,
                                             const QString& startFolder) {
  // The tree starts in the given folder, else at the desktop with nothing chosen in
  // advance.
  QString start = startFolder;
  // Falls back to the desktop folder, then to the home folder when there is no desktop folder.
  if (start.isEmpty() || !QFileInfo(start).isDir())
    start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (start.isEmpty() || !QFileInfo(start).isDir()) start = QDir::homePath();
  const QString folder =
      QFileDialog::getExistingDirectory(owner, text, start, QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

bool QtShell::shellOpen(QWidget*, const QString& target) {
  // Text with a scheme is taken as a web address, and anything else, relative paths included, as a
  // local file.
  const QUrl url = target.contains("://") ? QUrl(target) : QUrl::fromLocalFile(target);
  return QDesktopServices::openUrl(url);
}

QtShell::QtShell() = default;

QtShell::~QtShell() = default;

void QtShell::prepareNotifications() {
  // Made once, so the capability answer and any waiting notes outlive a single job.
  if (!notifier_)
    notifier_ = std::make_unique<DesktopNotifier>(QDBusConnection::sessionBus(),
                                                  QString::fromUtf8(kProductName));
}

void QtShell::showNotification(const Notification& notification) {
  // Works without an earlier prepareNotifications: the notifier is made here, and the note waits
  // for the capability answer.
  prepareNotifications();
  notifier_->Send(notification);
}

void QtShell::powerOff() {
  // The login manager powers off without a password for the user at the seat.
  QProcess::startDetached("systemctl", {"poweroff"});
}

}  // namespace vuvide
