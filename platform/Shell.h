#pragma once
// Everything a test cannot click goes through this one interface: message boxes (the
// program's error box included), file dialogs, the folder browser, opening files,
// folders and web addresses through the desktop, desktop notifications, and powering
// the machine off. The
// program uses QtShell; tests install a scripted double that records every call.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace vuvide {

enum class MsgIcon { None, Information, Question, Error };
// YesNoToAll: Yes, No, "Yes to All" and "No to All", for one question asked of many
// files in turn.
enum class MsgButtons { Ok, YesNo, YesNoToAll };
// Extra: the request's extra button (a "Show log" beside OK, say) was pressed.
enum class MsgResult { Ok, Yes, No, Extra, YesToAll, NoToAll };

struct MessageRequest {
  QWidget* owner = nullptr;
  QString text;
  QString caption;
  MsgIcon icon = MsgIcon::Information;
  MsgButtons buttons = MsgButtons::Ok;
  MsgResult defaultButton = MsgResult::Ok;
  // A button of the box's own beside OK; none when empty.
  QString extraButton;
};

// A message box of the usual kind: one with Yes and No buttons has Yes as its default
// unless another is named; an OK box has OK.
MessageRequest Message(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                       MsgButtons buttons = MsgButtons::Ok,
                       std::optional<MsgResult> defaultButton = std::nullopt);

// A file dialog as the program sets it up. filter has the "description|pattern|..."
// form; selectedFilter counts from 0.
struct FileDialogSpec {
  QString filter;
  int selectedFilter = 0;
  QString defaultExtension;  // without the dot; empty for none
  bool multiSelect = false;
  bool mustExist = false;  // path and file must exist
  // Where the dialog opens: a folder, or a file whose folder it opens in with the file's
  // name proposed. Empty: wherever the dialog likes.
  QString startPath;
};

// The start path for a dialog that chooses a file, from a box holding one: the file's
// full path when the text names a folder that is there, else empty.
QString FileStartPath(const QString& text);

// A note the desktop shows outside the program's windows, for a user who is elsewhere.
struct Notification {
  QString summary;
  QString body;  // plain text
  bool failure = false;
};

class Shell {
 public:
  virtual ~Shell() = default;

  virtual MsgResult messageBox(const MessageRequest& request) = 0;
  // Chosen files, in the order the dialog gives them; empty when cancelled.
  virtual QStringList openFiles(QWidget* owner, const FileDialogSpec& spec) = 0;
  virtual std::optional<QString> saveFile(QWidget* owner, const FileDialogSpec& spec) = 0;
  // The folder browser: only file-system folders; text is shown above the folder tree.
  // It starts in startFolder, or at the desktop with nothing preselected when that is
  // empty.
  virtual std::optional<QString> browseFolder(QWidget* owner, const QString& text,
                                              const QString& startFolder = {}) = 0;
  // Opens a file, a folder or a web address with the desktop's handler. False when the
  // desktop has no program for it.
  virtual bool shellOpen(QWidget* owner, const QString& target) = 0;
  // A job starts whose end may be told by a notification: the shell gets ready to show
  // one (asks the desktop's service what it can do), so nothing waits at the job's end.
  virtual void prepareNotifications() {}
  // Shows a desktop notification through the desktop's notification service; nothing
  // when there is none. No caller waits for it or looks at its result.
  virtual void showNotification(const Notification& notification) = 0;
  virtual void powerOff() = 0;
};

// The program's error box: caption ProductName, error icon, OK, and the full-stop
// rule applied to the message.
void ShowErrorBox(Shell& shell, QWidget* owner, const QString& message);

}  // namespace vuvide
