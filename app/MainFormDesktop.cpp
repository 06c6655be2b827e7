// What users of a desktop program expect of the main window beyond its buttons: keys
// for them, one undo for removed rows, a status line of the list, the job's progress in
// the title and the row at work in view, a desktop notification when a job ends while
// the user is elsewhere, and file dialogs that open where the user last was.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <string_view>

#include "about/AboutForm.h"
#include "app/MainForm.h"
#include "app/Shortcuts.h"
#include "core/ProgramInfo.h"
#include "engine/Job.h"
#include "platform/Guarded.h"
#include "prefs/SettingForm.h"
#include "profiles/OutputSettingsForm.h"
#include "tasks/TaskModel.h"
#include "tasks/TaskSummary.h"
#include "widgets/LayoutScale.h"
#include "widgets/PathElision.h"
#include "widgets/PictureButton.h"
#include "widgets/Skin.h"

namespace vuvide {

void TMainForm::BuildListStatus() {
  // Beside the list bar's buttons, right-aligned: how many files, how long in all.
  labTaskSummary = new QLabel(Panel2);
  labTaskSummary->setObjectName("labTaskSummary");
  labTaskSummary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* row = new QHBoxLayout(Panel2);
  row->setContentsMargins(tbtnUndo->geometry().right() + Scaled(12), 0, Scaled(12), 0);
  row->addWidget(labTaskSummary, 1);
  // Long paths give way in the middle of their folder part: the file name stays.
  ltvTask->setItemDelegateForColumn(0, new PathDelegate(ltvTask));
  ltvTask->setTextElideMode(Qt::ElideMiddle);
}

void TMainForm::ConnectDesktop() {
  tbtnUndo->setIcon(ArtworkIcon("undo"));
  tbtnUndo->setIconSize(Scaled(QSize(16, 16)));
  // Each key clicks its button: what the button may not do now (the job lock, an
  // empty list), its key may not either.
  for (const WindowKey& key : WindowKeys()) {
    auto* button = findChild<QAbstractButton*>(QString::fromUtf8(key.control));
    if (!button) continue;
    button->setToolTip(ToolTipWithKey(key));
    if (key.keys.isEmpty()) continue;  // the list's own key
    auto* action = new QAction(this);
    action->setObjectName(QStringLiteral("key_") + key.control);
    action->setShortcuts(key.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    if (std::string_view(key.control) == "imgStop")
      GuardedConnect(action, &QAction::triggered, this, shell_, [this] { EscapeKeyStop(); });
    else
      connect(action, &QAction::triggered, button, &QAbstractButton::click);
  }
  GuardedConnect(tbtnUndo, &QToolButton::clicked, this, shell_, [this] { tbtnUndoClick(); });

  // A row's length is fixed when it is added: only rows coming and going change the
  // totals, not a status written during a job nor rows trading places.
  const auto summary = [this] { UpdateTaskSummary(); };
  connect(tasks_, &QAbstractItemModel::rowsInserted, this, summary);
  connect(tasks_, &QAbstractItemModel::rowsRemoved, this, summary);
  connect(tasks_, &QAbstractItemModel::modelReset, this, summary);
  GuardedConnect(job_, &Job::ended, this, shell_,
                 [this](const JobOutcome& outcome) { NotifyJobEnded(outcome); });
  UpdateTaskSummary();
  UpdateUndoButton();
}

// ---- undo ----

void TMainForm::RemoveRowsKeepingUndo(const std::vector<bool>& which) {
  Undo.RemoveRows(*tasks_, which);
  UpdateUndoButton();
}

void TMainForm::RemoveAllKeepingUndo() {
  Undo.RemoveAll(*tasks_);
  UpdateUndoButton();
}

void TMainForm::UpdateUndoButton() {
  tbtnUndo->setEnabled(!job_->InProgress() && Undo.CanUndo());
}

// One stray key must not throw a long job away: Esc asks first, the Stop button does not.
void TMainForm::EscapeKeyStop() {
  if (job_->State() != jsRunning || !imgStop->isEnabled()) return;
  const MessageRequest question =
      Message(this, "Stop the job?", "Stop", MsgIcon::Question, MsgButtons::YesNo, MsgResult::No);
  if (shell_.messageBox(question) != MsgResult::Yes) return;
  // The job may have ended while the question waited.
  imgStopClick();
}

void TMainForm::tbtnUndoClick() {
  // Like the other list buttons, undo waits while a job holds the list.
  if (job_->InProgress() || !Undo.CanUndo()) return;
  const std::vector<int> positions = Undo.PutBack(*tasks_);
  std::vector<bool> selected(static_cast<std::size_t>(tasks_->Count()), false);
  for (int row : positions) selected[static_cast<std::size_t>(row)] = true;
  SelectRows(selected);
  ltvTask->scrollTo(tasks_->index(positions.front(), 0));
  ltvTask->setFocus();
  EnableListBarIfRows();
  UpdateUndoButton();
}

// ---- status line ----

void TMainForm::UpdateTaskSummary() {
  std::vector<double> lengths;
  ltvItemData record;
  for (int row = 0; row < tasks_->Count(); ++row) {
    tasks_->ReadRow(row, kLengthItem, record);
    lengths.push_back(record.LengthSeconds());
  }
  const QString text = QString::fromStdString(TaskSummaryText(lengths));
  labTaskSummary->setText(text);
  labTaskSummary->setAccessibleName(text);
}

// ---- the job in the list, the title and a notification ----

void TMainForm::ShowRowAtWork(int row) {
  const QModelIndex index = tasks_->index(row, 0);
  ltvTask->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ltvTask->scrollTo(index);
}

void TMainForm::ShowPercentInTitle(int percent) {
  const QString title = QString::fromStdString(MainWindowTitle(info_.productName, versionText_));
  setWindowTitle(percent < 0 ? title : QString("%1% - %2").arg(percent).arg(title));
}

void TMainForm::NotifyJobEnded(const JobOutcome& outcome) {
  // Whoever sent the program the signal that ends it knows.
  if (ClosingForSignal) return;
  // A user at the program (this window, one of its dialogs or a box it owns) reads its
  // message box; one who is elsewhere gets a note.
  if (!isMinimized())
    for (QWidget* window = QApplication::activeWindow(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
      if (window == this || window == OpSettingForm || window == SettingForm || window == AboutForm)
        return;
  const OutcomeNote wording = NoteFor(outcome);
  Notification note;
  note.summary = wording.summary;
  note.body = wording.body;
  note.failure = wording.failure;
  shell_.showNotification(note);
}

// ---- where file dialogs open ----

QString TMainForm::StartFolder() const {
  // The remembered folder, or the nearest one above it that is still there.
  QString folder = QString::fromStdString(LastFolder);
  while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
    const QString up = QFileInfo(folder).absolutePath();
    if (up == folder) return {};
    folder = up;
  }
  return folder;
}

void TMainForm::RememberFolder(const QString& folder) {
  if (!folder.isEmpty()) LastFolder = QFileInfo(folder).absoluteFilePath().toStdString();
}

QString TMainForm::BrowserStartPath() const {
  const QString output = edtOutputFile->text().trimmed();
  if (QString start = FileStartPath(output); !start.isEmpty()) return start;
  // No usable folder in the box: the name it holds, in the folder last used.
  const QFileInfo file(output);
  const QString folder = StartFolder();
  if (folder.isEmpty() || file.fileName().isEmpty()) return folder;
  return folder + '/' + file.fileName();
}

}  // namespace vuvide
