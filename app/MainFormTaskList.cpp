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
#include <system_error>
#include <vector>

#include "app/MainForm.h"
#include "core/Extensions.h"
#include "core/Failure.h"
#include "core/PathRoutines.h"
#include "platform/Guarded.h"
#include "tasks/MediaProbe.h"
#include "tasks/SkippedFiles.h"
#include "tasks/TaskList.h"
#include "tasks/TaskModel.h"
#include "tasks/TimeText.h"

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

void TMainForm::RunAdding(const std::function<void()>& add) {
  // An operation that starts while another runs (a drop between two files of a folder)
  // joins it: its files are told with the others.
  if (adding_) {
    add();
    return;
  }
  adding_ = true;
  skipped_.clear();
  RunGuarded(shell_, this, add);
  adding_ = false;
  if (skipped_.empty()) return;
  MessageRequest message;
  message.owner = this;
  message.text = QString::fromStdString(SkippedFilesMessage(skipped_));
  message.caption = kSkippedFilesCaption;
  message.icon = MsgIcon::Information;
  skipped_.clear();
  // At start-up the message waits until the window it belongs to is on screen.
  if (isVisible())
    shell_.messageBox(message);
  else
    QTimer::singleShot(0, this, [this, message] { shell_.messageBox(message); });
}

void TMainForm::AddFile(const std::string& path) {
  RunAdding([&] { AddOneFile(path); });
}

void TMainForm::AddOneFile(const std::string& path) {
  panltvTask->hide();
  // A file that cannot be read, or whose name the window cannot hold, is not asked
  // about: it is told at the end of the adding.
  if (std::string reason = CannotAddReason(path); !reason.empty()) {
    skipped_.push_back({path, std::move(reason)});
    return;
  }
  if (tasks_->Find(path) >= 0) {
    MessageRequest question;
    question.owner = this;
    question.text =
        "This file has been added to the Task List already. Are you sure to add it again?";
    question.caption = "Already Listed";
    question.icon = MsgIcon::Question;
    question.buttons = MsgButtons::YesNo;
    question.defaultButton = MsgResult::Yes;
    if (shell_.messageBox(question) != MsgResult::Yes) return;
  }

  // Probed before the row is made: a file whose probe fails leaves no half-made row,
  // and the adding goes on with the next file.
  MediaProbeResult probe;
  try {
    probedStamps_[path] = StampOf(path);
    probe = ProbeMediaFile(path);
  } catch (const Failure& failure) {
    skipped_.push_back({path, NotAVideoReason(failure.what())});
    return;
  }
  ltvItemData record;
  record.Path = path;
  record.LengthText() = probe.LengthText;
  record.LengthSeconds() = ParseTimeText(probe.LengthText);
  record.SizeText() = probe.SizeText;
  record.StatusText() = "OK";
  record.BaseName() = NameWithoutExtension(ExtractFileName(path));
  tasks_->Append(record);
}

void TMainForm::AddFolder(const std::string& folder) {
  RunAdding([&] {
    std::error_code error;
    const std::vector<std::string> names = ListSupportedFiles(folder, InputExtensions(), &error);
    // A folder that is gone adds nothing, as a file that is gone does; one that cannot be
    // read is told with the files.
    if (error && error != std::errc::no_such_file_or_directory)
      skipped_.push_back({folder, CannotReadReason(error)});
    const QPointer<TMainForm> self(this);
    const bool wasVisible = isVisible();
    for (const std::string& name : names) {
      // Pending events run between two files, so the window answers during a long
      // folder. What they do runs to its end before the next file; the adding stops
      // when they closed the window.
      QCoreApplication::processEvents();
      if (!self || (wasVisible && !isVisible())) return;
      AddOneFile(AddTrailingBackslash(folder) + name);
    }
  });
}

void TMainForm::EnableListBarIfRows() {
  if (tasks_->Count() > 0) SetListBarButtonsEnabled(true);
}

void TMainForm::TakeCommandLine(const std::vector<std::string>& arguments) {
  // Files that cannot be added are told at the end of the intake; nothing ends the
  // window's creation.
  RunAdding([&] {
    for (const std::string& entry : CommandLineEntries(arguments)) {
      const std::string path = AbsoluteEntry(entry);
      if (FileExists(path) && IsSupportedInput(path, InputExtensions()))
        AddOneFile(path);
      else if (DirectoryExists(path))
        AddFolder(path);
    }
  });
  EnableListBarIfRows();
}

void TMainForm::tbtnAddFileClick() {
  FileDialogSpec dialog = openDialog1_;
  dialog.startPath = StartFolder();
  const QStringList files = shell_.openFiles(this, dialog);
  if (!files.isEmpty()) RememberFolder(QFileInfo(files.first()).absolutePath());
  RunAdding([&] {
    for (std::size_t i : DialogAddOrder(static_cast<std::size_t>(files.size())))
      AddOneFile(files[static_cast<qsizetype>(i)].toStdString());
  });
  EnableListBarIfRows();
}

void TMainForm::tbtnAddDirClick() {
  const std::optional<QString> folder =
      shell_.browseFolder(this, "Add a directory to the Task List", StartFolder());
  if (folder) RememberFolder(*folder);
  RunAdding([&] {
    if (folder) AddFolder(folder->toStdString());
  });
  ltvTask->setFocus();
  EnableListBarIfRows();
}

void TMainForm::WMDropFiles(const std::vector<std::string>& names) {
  panltvTask->hide();
  // The job lock disables the list; a drop during a job adds nothing.
  if (!ltvTask->isEnabledTo(this)) return;
  // Names are taken whole: the 253-character cut of the original drop buffer would
  // only ever name a file that does not exist.
  RunAdding([&] {
    for (const std::string& name : names) {
      if (DirectoryExists(name))
        AddFolder(name);
      else if (FileExists(name) && IsSupportedInput(name, InputExtensions()))
        AddOneFile(name);
    }
  });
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
