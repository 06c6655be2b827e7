// The task list of the main window: adding, removing, ordering and opening rows. The
// rows live in the TaskModel; ltvTask shows it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "engine/InputChecks.h"
#include "platform/Guarded.h"
#include "tasks/SkippedFiles.h"
#include "tasks/TaskList.h"
#include "tasks/TaskModel.h"

namespace vuvide {
namespace {

// Double-clicks anywhere in the list's viewport, on a row or not.
class DoubleClickFilter final : public QObject {
 public:
  DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
      : QObject(parent), onDoubleClick_(std::move(onDoubleClick)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      onDoubleClick_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onDoubleClick_;
};

}  // namespace

void TMainForm::ConnectTaskList() {
  const auto handle = [this](auto* sender, auto signal, auto fn) {
    GuardedConnect(sender, signal, this, shell_, fn);
  };
  handle(tbtnAddFile, &QToolButton::clicked, [this] { tbtnAddFileClick(); });
  handle(tbtnAddDir, &QToolButton::clicked, [this] { tbtnAddDirClick(); });
  handle(tbtnRemove, &QToolButton::clicked, [this] { tbtnRemoveClick(); });
  handle(tbtnClear, &QToolButton::clicked, [this] { tbtnClearClick(); });
  handle(tbtnUp, &QToolButton::clicked, [this] { tbtnUpClick(); });
  handle(tbtnDown, &QToolButton::clicked, [this] { tbtnDownClick(); });
  handle(Open1, &QAction::triggered, [this] { ltvTaskDblClick(); });
  handle(AddFiles1, &QAction::triggered, [this] { tbtnAddFileClick(); });
  handle(AddDirectorys1, &QAction::triggered, [this] { tbtnAddDirClick(); });
  handle(Remove1, &QAction::triggered, [this] { tbtnRemoveClick(); });
  handle(Clear1, &QAction::triggered, [this] { tbtnClearClick(); });
  handle(ppmTask, &QMenu::aboutToShow, [this] { ppmTaskPopup(); });
  handle(ltvTask, &QWidget::customContextMenuRequested,
         [this](const QPoint& at) { ppmTask->popup(ltvTask->viewport()->mapToGlobal(at)); });
  ltvTask->viewport()->installEventFilter(new DoubleClickFilter(
      ltvTask, [this] { RunGuarded(shell_, this, [this] { ltvTaskDblClick(); }); }));
}

// ---- selection ----

std::vector<bool> TMainForm::SelectedRows() const {
  std::vector<bool> selected(static_cast<std::size_t>(tasks_->Count()), false);
  for (const QModelIndex& index : ltvTask->selectionModel()->selectedRows())
    if (index.row() < static_cast<int>(selected.size()))
      selected[static_cast<std::size_t>(index.row())] = true;
  return selected;
}

// Sets the selection in one step; the focused row stays where it is.
void TMainForm::SelectRows(const std::vector<bool>& selected) {
  QItemSelection selection;
  const int count = static_cast<int>(selected.size());
  for (int i = 0; i < count;) {
    if (!selected[static_cast<std::size_t>(i)]) {
      ++i;
      continue;
    }
    int last = i;
    while (last + 1 < count && selected[static_cast<std::size_t>(last + 1)]) ++last;
    selection.select(tasks_->index(i, 0), tasks_->index(last, TaskModel::kColumnCount - 1));
    i = last + 1;
  }
  ltvTask->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// ---- adding ----

void TMainForm::MakeAddingSession() {
  AddingHooks hooks;
  hooks.beforeFile = [this] { panltvTask->hide(); };
  hooks.askDuplicate = [this](const std::string&, bool offerAll) {
    const MessageRequest question =
        Message(this, kDuplicateText, kDuplicateCaption, MsgIcon::Question,
                offerAll ? MsgButtons::YesNoToAll : MsgButtons::YesNo);
    switch (shell_.messageBox(question)) {
      case MsgResult::Yes:
        return DuplicateAnswer::Yes;
      case MsgResult::YesToAll:
        return DuplicateAnswer::YesToAll;
      case MsgResult::NoToAll:
        return DuplicateAnswer::NoToAll;
      default:
        return DuplicateAnswer::No;
    }
  };
  hooks.beforeProbe = [this](const std::string& path) { probedStamps_[path] = StampOf(path); };
  hooks.keepGoing = [this] {
    // Pending events run between two files of a folder, so the window answers during
    // a long folder; closing the window ends the adding.
    const QPointer<TMainForm> self(this);
    const bool wasVisible = isVisible();
    QCoreApplication::processEvents();
    return self && !(wasVisible && !isVisible());
  };
  hooks.guard = [this](const std::function<void()>& body) { RunGuarded(shell_, this, body); };
  hooks.tellSkipped = [this](const std::vector<SkippedFile>& skipped) {
    const MessageRequest message =
        Message(this, QString::fromStdString(SkippedFilesMessage(skipped)), kSkippedFilesCaption,
                MsgIcon::Information);
    // At start-up the message waits until the window it belongs to is on screen.
    if (isVisible())
      shell_.messageBox(message);
    else
      QTimer::singleShot(0, this, [this, message] { shell_.messageBox(message); });
  };
  adding_ = std::make_unique<AddingSession>(*tasks_, std::move(hooks));
}

void TMainForm::AddFile(const std::string& path) {
  adding_->AddFiles({path});
}

void TMainForm::AddFolder(const std::string& folder) {
  adding_->AddFolder(folder);
}

void TMainForm::EnableListBarIfRows() {
  if (tasks_->Count() > 0) SetListBarButtonsEnabled(true);
}

void TMainForm::TakeCommandLine(const std::vector<std::string>& arguments) {
  // Files that cannot be added are told at the end of the intake; nothing ends the
  // window's creation.
  std::vector<std::string> paths;
  for (const std::string& entry : CommandLineEntries(arguments))
    paths.push_back(AbsoluteEntry(entry));
  adding_->AddNames(paths);
  EnableListBarIfRows();
}

void TMainForm::tbtnAddFileClick() {
  FileDialogSpec dialog = openDialog1_;
  dialog.startPath = StartFolder();
  const QStringList files = shell_.openFiles(this, dialog);
  if (!files.isEmpty()) RememberFolder(QFileInfo(files.first()).absolutePath());
  std::vector<std::string> paths;
  for (const QString& file : files) paths.push_back(file.toStdString());
  adding_->AddDialogFiles(paths);
  EnableListBarIfRows();
}

void TMainForm::tbtnAddDirClick() {
  const std::optional<QString> folder =
      shell_.browseFolder(this, "Add a directory to the Task List", StartFolder());
  if (folder) RememberFolder(*folder);
  if (folder) AddFolder(folder->toStdString());
  ltvTask->setFocus();
  EnableListBarIfRows();
}

void TMainForm::WMDropFiles(const std::vector<std::string>& names) {
  panltvTask->hide();
  // The job lock disables the list; a drop during a job adds nothing.
  if (!ltvTask->isEnabledTo(this)) return;
  // Names are taken whole: the 253-character cut of the original drop buffer would
  // only ever name a file that does not exist.
  adding_->AddNames(names);
  EnableListBarIfRows();
}

// ---- removing and ordering ----

void TMainForm::SetListBarButtonsEnabled(bool enabled) {
  for (QToolButton* button : {tbtnUp, tbtnDown, tbtnRemove, tbtnClear}) button->setEnabled(enabled);
}

// Removed rows are kept for one undo (MainFormDesktop.cpp).
void TMainForm::tbtnRemoveClick() {
  RemoveRowsKeepingUndo(SelectedRows());
  if (tasks_->Count() == 0) SetListBarButtonsEnabled(false);
}

void TMainForm::tbtnClearClick() {
  RemoveAllKeepingUndo();
  SetListBarButtonsEnabled(false);
}

void TMainForm::ExchangeRows(const std::vector<std::pair<int, int>>& exchanges) {
  ltvItemData first, second;
  for (const auto& [a, b] : exchanges) {
    tasks_->ReadRow(a, kPartWholeRow, first);
    tasks_->ReadRow(b, kPartWholeRow, second);
    tasks_->WriteRow(b, kPartWholeRow, first);
    tasks_->WriteRow(a, kPartWholeRow, second);
  }
}

void TMainForm::tbtnUpClick() {
  std::vector<bool> selected = SelectedRows();
  const auto exchanges = PlanMoveUp(selected);
  if (exchanges.empty()) return;
  ExchangeRows(exchanges);
  SelectRows(selected);
}

void TMainForm::tbtnDownClick() {
  std::vector<bool> selected = SelectedRows();
  const auto exchanges = PlanMoveDown(selected);
  if (exchanges.empty()) return;
  ExchangeRows(exchanges);
  SelectRows(selected);
}

// ---- opening, popup menu, keys, column stretching ----

void TMainForm::ltvTaskDblClick() {
  const std::vector<bool> selected = SelectedRows();
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (!selected[i]) continue;
    ltvItemData record;
    tasks_->ReadRow(static_cast<int>(i), kPartCaption, record);
    shell_.shellOpen(this, QString::fromStdString(record.Path));
    return;
  }
}

void TMainForm::ppmTaskPopup() {
  const bool anySelected = !ltvTask->selectionModel()->selectedRows().isEmpty();
  Open1->setEnabled(anySelected);
  Remove1->setEnabled(anySelected);
  Clear1->setEnabled(tasks_->Count() > 0);
  AddFiles1->setEnabled(true);
  AddDirectorys1->setEnabled(true);
}

bool TMainForm::ltvTaskKeyDown(int key) {
  if (key == Qt::Key_Backspace) {
    tbtnClearClick();
    return true;
  }
  if (key == Qt::Key_Delete) {
    tbtnRemoveClick();
    return true;
  }
  return false;
}

void TMainForm::ltvTaskResize() {
  const int width = ltvTask->width();
  // Until the list is on screen its width is the layout's business, not the user's:
  // the start-up column widths belong to the width the list first shows with.
  if (!ltvTask->isVisible()) {
    RememberedWidth = width;
    return;
  }
  const int delta = width - RememberedWidth;
  RememberedWidth = width;
  if (delta == 0) return;
  std::array<int, 4> widths{};
  for (int i = 0; i < TaskModel::kColumnCount; ++i)
    widths[static_cast<std::size_t>(i)] = ltvTask->columnWidth(i);
  widths = StretchColumns(widths, delta);
  for (int i = 0; i < TaskModel::kColumnCount; ++i)
    ltvTask->setColumnWidth(i, widths[static_cast<std::size_t>(i)]);
}

}  // namespace vuvide
