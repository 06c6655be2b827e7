#include "widgets/ProgramDialog.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QWindow>
#include <utility>

#include "widgets/LayoutScale.h"
#include "widgets/WindowRoles.h"

namespace vuvide {

ProgramDialog::ProgramDialog(DialogContext context, const QString& caption, int clientWidth,
                             int clientHeight)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(std::move(context)) {
  InstallWindowRoles();
  setWindowTitle(caption);
  setFixedSize(Scaled(QSize(clientWidth, clientHeight)));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_QuitOnClose, false);
  // Modal to the owner: the window system keeps it above the owner and brings it
  // forward when the owner is clicked.
  setWindowModality(Qt::WindowModal);
}

void ProgramDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  QWidget& owner = context_.owner;
  // The owner is the dialog's owner for the window system (not its Qt parent), so the
  // dialog never drops behind it.
  if (QWindow* window = windowHandle()) window->setTransientParent(owner.windowHandle());
  // Centred frame on frame, as far as the window system has told the frame's size.
  const QRect ownerFrame = owner.frameGeometry();
  QSize frame = frameGeometry().size();
  // Before its first showing the frame is not known yet: it is drawn as the owner's is.
  if (frame == size()) frame += ownerFrame.size() - owner.size();
  move(ownerFrame.topLeft() + QPoint((ownerFrame.width() - frame.width()) / 2,
                                     (ownerFrame.height() - frame.height()) / 2));
  // Taken before the owner is disabled: disabling moves its focus away.
  returnFocus_ = owner.focusWidget();
  owner.setEnabled(false);
  FormShow();
}

void ProgramDialog::closeEvent(QCloseEvent* event) {
  context_.owner.setEnabled(true);
  if (QWidget* focus = returnFocus_.data(); focus && focus->isEnabled())
    focus->setFocus(Qt::OtherFocusReason);
  FormClose();
  event->accept();
}

}  // namespace vuvide
