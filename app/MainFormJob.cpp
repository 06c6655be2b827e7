// Start, Stop and the job's view: the window checks what the user gave, hands the job a
// plan and shows what the job reports. The job itself is engine/Job.h.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeView>

#include "app/MainForm.h"
#include "core/AppLocations.h"
#include "core/PathRoutines.h"
#include "engine/CopyJob.h"
#include "engine/Job.h"
#include "engine/JobStart.h"
#include "engine/Progress.h"
#include "platform/Guarded.h"
#include "prefs/SettingForm.h"
#include "profiles/Footage.h"
#include "profiles/OutputSettingsForm.h"
#include "tasks/MediaProbe.h"
#include "tasks/TaskModel.h"
#include "tasks/TimeText.h"
#include "widgets/PictureButton.h"

namespace vuvide {
namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The output's type: the profile's, or for a join without re-encoding the first input's.
std::string JobOutputExtension(const TopSettingForm& output, TaskModel& tasks) {
  if (!output.CopyProfile || tasks.Count() == 0) return output.OutputExtension;
  ltvItemData first;
  tasks.ReadRow(0, kPartCaption, first);
  return CopyOutputExtension(first.Path);
}

}  // namespace

void TMainForm::ConnectJob() {
  const auto handle = [this](auto signal, auto fn) {
    GuardedConnect(job_, signal, this, shell_, fn);
  };
  handle(&Job::viewChanged, [this](bool jobView) { ShowView(jobView); });
  handle(&Job::titleChanged, [this](const QString& title) { labProcessTitle->setText(title); });
  handle(&Job::fileChanged, [this](const QString& name, bool shown) {
    labConvertingFile->setText(name);
    labConvertingFile->setVisible(shown);
  });
  handle(&Job::progressChanged, [this](int current, int total) { ShowProgress(current, total); });
  handle(&Job::clockChanged, [this](const QString& elapsed, const QString& remaining) {
    labElapsed->setText(elapsed);
    labRemaining->setText(remaining);
  });
  handle(&Job::rowStatusChanged, [this](int row, const QString& status) {
    ltvItemData record;
    record.StatusText() = status.toStdString();
    tasks_->WriteRow(row, kStatusItem, record);
    if (status == "Converting") ShowRowAtWork(row);
  });
  handle(&Job::told, [this](const JobMessage& message) { ShowJobMessage(message); });
  // The seam asks the system to power off (no force); its result does not matter.
  handle(&Job::turnOffRequested, [this] { shell_.powerOff(); });
  // The window closes once the job has returned, as when it is closed during a job.
  handle(&Job::closeRequested, [this] { CloseWhenJobEnds = true; });
  handle(&Job::openFolderRequested, [this](const QString& folder) {
    if (!ClosingForSignal) shell_.shellOpen(this, folder);
  });
}

// ---- what the job reports ----

void TMainForm::ShowView(bool jobView) {
  panBottomCenter->setVisible(!jobView);
  panBottomLeft->setVisible(jobView);
}

void TMainForm::ShowProgress(int current, int total) {
  pgbCurrent->setValue(current);
  pgbTotal->setValue(total);
  labCurProgress->setText(Text(PercentText(current)));
  labTotalProgress->setText(Text(PercentText(total)));
  if (job_->InProgress()) ShowPercentInTitle(total);
}

void TMainForm::ShowJobMessage(const JobMessage& message) {
  // The program is ending on a signal: the job's log keeps the result.
  if (ClosingForSignal) return;
  MessageRequest request = Message(this, message.text, message.caption, MsgIcon::Information);
  if (message.kind == JobMessage::Kind::CannotStart) request.icon = MsgIcon::None;
  if (message.kind == JobMessage::Kind::Failure) request.icon = MsgIcon::Error;
  if (message.kind != JobMessage::Kind::Information && !message.logPath.isEmpty())
    request.extraButton = "Show log";
  if (shell_.messageBox(request) == MsgResult::Extra) shell_.shellOpen(this, message.logPath);
}

// ---- job control ----

void TMainForm::LockJobControls() {
  for (QToolButton* button : {tbtnAddFile, tbtnAddDir, tbtnUp, tbtnDown, tbtnRemove, tbtnClear})
    button->setEnabled(false);
  imgStart->hide();
  imgStop->show();
  tbtnSetting->setEnabled(false);
  ltvTask->setEnabled(false);
  tbtnUndo->setEnabled(false);
  ShowPercentInTitle(0);
  // The desktop's notification service answers while the job runs, so a note at its end
  // goes out even when the program exits right after.
  shell_.prepareNotifications();
}

void TMainForm::UnlockJobControls() {
  for (QToolButton* button : {tbtnAddFile, tbtnAddDir, tbtnUp, tbtnDown, tbtnRemove, tbtnClear})
    button->setEnabled(true);
  imgStart->show();
  imgStop->hide();
  tbtnSetting->setEnabled(true);
  ltvTask->setEnabled(true);
  UpdateUndoButton();
  ShowPercentInTitle(-1);
}

bool TMainForm::CheckStart() {
  const SettingsSnapshot settings = SettingForm->ShownValues();
  StartFacts facts;
  for (int row = 0; row < tasks_->Count(); ++row) {
    ltvItemData record;
    tasks_->ReadRow(row, kPartCaption, record);
    facts.inputs.push_back(record.Path);
  }
  facts.output = edtOutputFile->text().toStdString();
  facts.outputExtension = JobOutputExtension(*OpSettingForm, *tasks_);
  facts.tempDir = settings.TempDir;
  facts.existing = settings.Ask      ? ExistingOutput::Ask
                   : settings.Rename ? ExistingOutput::Rename
                                     : ExistingOutput::Overwrite;
  facts.selectionProblem = [this] { return OpSettingForm->CheckForJob(ProfilePath()); };

  StartVerdict verdict = CheckJobStart(facts);
  if (!verdict.output.empty() && Text(verdict.output) != edtOutputFile->text())
    edtOutputFile->setText(Text(verdict.output));
  if (verdict.kind == StartVerdict::Kind::Ask) {
    const MessageRequest question = Message(this, Text(verdict.text), Text(verdict.caption),
                                            MsgIcon::Question, MsgButtons::YesNo);
    if (shell_.messageBox(question) == MsgResult::Yes) {
      facts.existing = ExistingOutput::Overwrite;
      verdict = CheckJobStart(facts);
    }
  }
  if (verdict.kind == StartVerdict::Kind::Tell)
    shell_.messageBox(
        Message(this, Text(verdict.text), Text(verdict.caption), MsgIcon::Information));
  switch (verdict.focus) {
    case StartFocus::None:
      break;
    case StartFocus::TaskList:
      ltvTask->setFocus();
      break;
    case StartFocus::OutputFile:
      edtOutputFile->setFocus();
      break;
    case StartFocus::Profile:
      cmbProfile->setFocus();
      break;
  }
  return verdict.kind == StartVerdict::Kind::Go;
}

void TMainForm::imgStartClick() {
  // A Start while an earlier one has not returned (Stop shows Start again while the
  // stopped run winds down) must not begin a second job inside the first.
  if (job_->InProgress()) return;
  if (!CheckStart()) return;

  LockJobControls();
  {
    // The window unlocks whichever way the job ends, an unexpected failure included.
    struct Unlock {
      TMainForm& form;
      ~Unlock() { form.UnlockJobControls(); }
    } unlock{*this};
    job_->Run(MakePlan());
  }
  if (CloseWhenJobEnds) {
    CloseWhenJobEnds = false;
    close();
  }
}

JobPlan TMainForm::MakePlan() {
  std::vector<JobInput> inputs;
  for (int row = 0; row < tasks_->Count(); ++row) {
    ltvItemData record;
    tasks_->ReadRow(row, kPartWholeRow, record);
    const auto stamp = probedStamps_.find(record.Path);
    inputs.push_back({record.Path, record.LengthSeconds(),
                      stamp == probedStamps_.end() ? FileStamp{} : stamp->second});
  }
  const PlanContext context{encoderPath_, DefaultTempFolder(appDir_), logFolder_,
                            info_.productName};
  const SettingsSnapshot settings = SettingForm->ShownValues();
  JobPlan plan = MakeJobPlan(inputs, OpSettingForm->Selection(), ProfilePath(),
                             edtOutputFile->text().toStdString(),
                             JobOutputExtension(*OpSettingForm, *tasks_), settings, context);
  if (settings.Ask)
    plan.askReplaceAppeared = [this](const std::string& output) {
      return shell_.messageBox(
                 Message(this,
                         Text("The output file \"" + output +
                              "\" was made by another program while this job ran. Do you want to "
                              "overwrite it? \n\rClick \"No\" to keep it and save the joined video "
                              "under the next free name."),
                         "File Exists", MsgIcon::Question, MsgButtons::YesNo)) == MsgResult::Yes;
    };
  return plan;
}

void TMainForm::imgStopClick() {
  if (job_->State() != jsRunning) return;
  imgStop->hide();
  imgStart->show();
  job_->Stop(ClosingForSignal ? "Stopped: the program was asked to end by a signal."
                              : "Stopped by the user.");
}

bool TMainForm::StopJobBeforeClose() {
  if (!job_->InProgress()) return false;
  CloseWhenJobEnds = true;
  imgStopClick();
  return true;
}

void TMainForm::CloseForSignal() {
  ClosingForSignal = true;
  // Message boxes and file dialogs return as if cancelled, the newest first; the
  // program's own dialogs close.
  for (QWidget* last = nullptr; QWidget* modal = QApplication::activeModalWidget();) {
    if (modal == last) break;  // one that will not go
    last = modal;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }
  // A running job is stopped first and the window closes once it has ended.
  close();
}

}  // namespace vuvide
