#pragma once
// Base of the program's dialogs: a top-level window with a fixed client size (the
// layout's pixels, grown with the font: LayoutScale.h), created hidden at start-up and
// living until the program ends. Shown, it is centred over its owner (the main window)
// and disables it; closed by any means, it enables it again and gives the focus back to
// the control that had it. Nothing waits for the dialog, but it is modal to its owner
// and owned by it for the window system, so it always stays above it.
//
// The dialog is deliberately not a Qt child of its owner: a disabled parent would
// disable it too.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "core/ProgramInfo.h"
#include "platform/Shell.h"

namespace vuvide {

// What a dialog needs of the program, handed over at its creation: the window it
// belongs to, the seams, the values fixed at start-up and the output file box of the
// owner as a value it may read and set.
struct DialogContext {
  QWidget& owner;
  Shell& shell;
  ProgramInfo info;
  std::string versionText;
  std::string appDir;
  std::string preferencesFile;
  // The output file dialog as the owner sets it up.
  FileDialogSpec saveDialog;
  std::function<QString()> outputFileText;
  std::function<void(const QString&)> setOutputFileText;
};

class ProgramDialog : public QWidget {
  Q_OBJECT
 public:
  ProgramDialog(DialogContext context, const QString& caption, int clientWidth, int clientHeight);

  const DialogContext& context() const { return context_; }
  Shell& shell() const { return context_.shell; }

 protected:
  // Hooks for the dialog's own show and close handling; the base already disables and
  // enables the owner.
  virtual void FormShow() {}
  virtual void FormClose() {}

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  DialogContext context_;
  // The owner's control that had the focus when the dialog opened.
  QPointer<QWidget> returnFocus_;
};

}  // namespace vuvide
