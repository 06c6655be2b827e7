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
#include "engine/Job.h"
#include "engine/JobCommands.h"
#include "engine/OutputSafety.h"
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

MessageRequest Request(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                       MsgButtons buttons = MsgButtons::Ok) {
  MessageRequest request;
  request.owner = owner;
  request.text = text;
  request.caption = caption;
  request.icon = icon;
  request.buttons = buttons;
  request.defaultButton = buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
  return request;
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
  MessageRequest request = Request(this, message.text, message.caption, MsgIcon::Information);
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
  const auto inform = [this](const QString& text, const QString& caption) {
    shell_.messageBox(Request(this, text, caption, MsgIcon::Information));
  };
  if (tasks_->Count() < 2) {
    inform("Please add at least 2 videos to the task for joining.", "Add More Videos");
    return false;
  }
  ltvTask->setFocus();
  std::string output = edtOutputFile->text().toStdString();
  const std::string folder = ExtractFilePath(output);
  if (folder.empty() || !DirectoryExists(folder)) {
    inform("The output path does not exist. Please specify another one.",
           "Output path does not exist");
    edtOutputFile->setFocus();
    return false;
  }
  if (ExtractFileName(output).empty()) {
    inform("Please specify the output file.", "Icorrect Filename");
    edtOutputFile->setFocus();
    return false;
  }
  const std::string withExtension = WithOutputExtension(output, OpSettingForm->OutputExtension);
  if (withExtension != output) {
    output = withExtension;
    edtOutputFile->setText(Text(output));
  }
  // Whatever the overwrite choice, the output never takes the place of an input.
  std::vector<std::string> inputs;
  for (int row = 0; row < tasks_->Count(); ++row) {
    ltvItemData record;
    tasks_->ReadRow(row, kPartCaption, record);
    inputs.push_back(record.Path);
  }
  const std::string unsafe =
      OutputProblem(inputs, output, AddTrailingBackslash(SettingForm->ShownValues().TempDir));
  if (!unsafe.empty()) {
    shell_.messageBox(Request(this, Text(unsafe), "Unsafe Output File", MsgIcon::Information));
    edtOutputFile->setFocus();
    return false;
  }
  if (FileExists(output) && SettingForm->ShownValues().Ask) {
    const MessageRequest question =
        Request(this,
                "The output file is existent. Do you want to continue and overwrite it? \n\r"
                "Click \"No\" to specify another output filename.",
                "File Exists", MsgIcon::Question, MsgButtons::YesNo);
    if (shell_.messageBox(question) != MsgResult::Yes) {
      edtOutputFile->setFocus();
      return false;
    }
  }
  // What the job needs from the output choices is checked now, not after a conversion
  // pass of many minutes.
  const std::string problem = OpSettingForm->CheckForJob(ProfilePath());
  if (!problem.empty()) {
    inform(Text(problem), "Output Settings");
    cmbProfile->setFocus();
    return false;
  }
  return true;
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
  const std::string profile = ProfilePath();
  const SettingsSnapshot settings = SettingForm->ShownValues();
  JobPlan plan;
  plan.encoderPath = encoderPath_;
  for (int row = 0; row < tasks_->Count(); ++row) {
    ltvItemData record;
    tasks_->ReadRow(row, kPartWholeRow, record);
    const auto stamp = probedStamps_.find(record.Path);
    plan.inputs.push_back({record.Path, record.LengthSeconds(),
                           stamp == probedStamps_.end() ? FileStamp{} : stamp->second});
  }
  plan.probeLength = [](const std::string& path) {
    return ParseTimeText(ProbeMediaFile(path).LengthText);
  };
  // Sizes and rates that follow the footage are taken from the inputs as they are now.
  Footage footage;
  if (OpSettingForm->FollowsFootage(profile)) {
    std::vector<std::string> paths;
    for (const JobInput& input : plan.inputs) paths.push_back(input.path);
    footage = ProbeFootage(paths);
  }
  plan.frameSize = OpSettingForm->GetFrameSize(profile, footage);
  plan.frameRate = OpSettingForm->GetFrameRate(profile, footage);
  plan.joinOptions = [this, profile, footage] {
    return OpSettingForm->BuildJoinOptions(profile, footage);
  };
  plan.tempDir = settings.TempDir;
  plan.fallbackTempFolder = DefaultTempFolder(appDir_);
  plan.output = edtOutputFile->text().toStdString();
  plan.outputExtension = OpSettingForm->OutputExtension;
  plan.renameExisting = settings.Rename;
  if (settings.Ask)
    plan.askReplaceAppeared = [this](const std::string& output) {
      return shell_.messageBox(
                 Request(this,
                         Text("The output file \"" + output +
                              "\" was made by another program while this job ran. Do you want to "
                              "overwrite it? \n\rClick \"No\" to keep it and save the joined video "
                              "under the next free name."),
                         "File Exists", MsgIcon::Question, MsgButtons::YesNo)) == MsgResult::Yes;
    };
  plan.turnOff = settings.TurnOff;
  plan.exitProgram = settings.Exit;
  plan.openFolder = settings.OpenDir;
  plan.logFolder = logFolder_;
  plan.productName = info_.productName;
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
