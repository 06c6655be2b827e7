#include "widgets/ProgramDialog.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QWindow>

#include "app/MainForm.h"

namespace vuvide {

ProgramDialog::ProgramDialog(TMainForm& mainForm, const QString& caption, int clientWidth,
                             int clientHeight)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      main_(mainForm) {
  setWindowTitle(caption);
  setFixedSize(clientWidth, clientHeight);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_QuitOnClose, false);
  // Modal to the main window: the window system keeps it above the main window and
  // brings it forward when the main window is clicked.
  setWindowModality(Qt::WindowModal);
}

void ProgramDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  // The main window is the dialog's owner for the window system (not its Qt parent), so
  // the dialog never drops behind it.
  if (QWindow* window = windowHandle()) window->setTransientParent(main_.windowHandle());
  // Centred frame on frame, as far as the window system has told the frame's size.
  const QRect owner = main_.frameGeometry();
  QSize frame = frameGeometry().size();
  // Before its first showing the frame is not known yet: it is drawn as the main
  // window's is.
  if (frame == size()) frame += main_.frameGeometry().size() - main_.size();
  move(owner.topLeft() +
       QPoint((owner.width() - frame.width()) / 2, (owner.height() - frame.height()) / 2));
  main_.setEnabled(false);
  FormShow();
}

void ProgramDialog::closeEvent(QCloseEvent* event) {
  main_.setEnabled(true);
  FormClose();
  event->accept();
}

}  // namespace vuvide
