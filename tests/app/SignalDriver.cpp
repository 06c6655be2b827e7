// The program's windows on a given program folder, ended by the termination signals
// as the program itself is (RunUntilClosed), with the scripted shell answering every
// dialog. The signal test starts it and signals it while a job runs or while it waits.
//   vuvide_signal_driver <program folder> job|idle
// job: the task list holds in/clip 0.wmv and in/clip 1.wmv of the folder (not probed),
//      the WMV profile, the output out/holiday.wmv with "Overwrite", the temp folder
//      work/; then Start is clicked.
// idle: the file "ready" appears in the folder once the window waits for the user.
#include <QTimer>
#include <fstream>
#include <string>

#include "app/Application.h"
#include "app/Program.h"
#include "platform/QuitSignals.h"
#include "core/PathRoutines.h"
#include "tasks/TaskModel.h"
#include "tests/support/FormControls.h"
#include "tests/support/ScriptedShell.h"

namespace vuvide::test {
namespace {

void PrepareJob(Program& program, const std::string& folder) {
  MainControls ui(*program.MainForm);
  SettingControls settings(*program.SettingForm);
  ui.cmbProfile->setCurrentIndex(ui.cmbProfile->findText("WMV - Windows Media 8"));
  program.MainForm->cmbProfileChange();
  ui.edtOutputFile->setText(QString::fromStdString(folder + "out/holiday.wmv"));
  settings.edtTempDir->setText(QString::fromStdString(folder + "work/"));
  settings.rdbOverWrite->setChecked(true);
  settings.chkOpenDir->setChecked(false);
  for (int i = 0; i < 2; ++i) {
    ltvItemData record;
    record.Path = folder + "in/clip " + std::to_string(i) + ".wmv";
    record.LengthText() = "00:00:10";
    record.StatusText() = "OK";
    program.MainForm->Tasks().Append(record);
  }
}

int Run(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string folder = AddTrailingBackslash(argv[1]);
  const std::string mode = argv[2];
  Application application(argc, argv);
  ScriptedShell shell;
  application.setShell(&shell);
  int status = 0;
  int signal = 0;
  {
    Program program(shell, folder, {});
    program.MainForm->show();
    if (mode == "job") {
      PrepareJob(program, folder);
      QTimer::singleShot(0, program.MainForm.get(), [&] { program.MainForm->imgStartClick(); });
    } else {
      QTimer::singleShot(0, program.MainForm.get(),
                         [&] { std::ofstream(folder + "ready") << "x"; });
    }
    status = RunUntilClosed(program, signal);
  }
  EndBySignal(signal);
  return status;
}

}  // namespace
}  // namespace vuvide::test

int main(int argc, char** argv) {
  return vuvide::test::Run(argc, argv);
}
