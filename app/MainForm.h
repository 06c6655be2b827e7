#pragma once
// The main window: toolbar, task list, bottom bar with its setup and job views, the
// logo panel with Start and Stop, and the welcome panel over the task list.
//
// The window holds the task rows (a TaskModel that the list view shows), the profile
// choice and the output file. A job is the engine's (engine/Job.h): Start checks what
// the user gave, hands the job a plan and shows what the job reports; Stop asks the job
// to stop. The window's code: MainForm.cpp lays it out and runs start-up and close,
// MainFormButtons.cpp the picture and output-file buttons, MainFormTaskList.cpp the task
// list, MainFormJob.cpp Start, Stop and the job's view.
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgramInfo.h"
#include "engine/EncoderRunner.h"
#include "engine/JobPlan.h"
#include "platform/Shell.h"
#include "tasks/SkippedFiles.h"
#include "tasks/TaskRow.h"
#include "tasks/TaskUndo.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeView;

namespace vuvide {

class EncoderRunner;
class Job;
struct JobMessage;
struct JobOutcome;
class PictureButton;
class TaskModel;
class TopSettingForm;
class TSettingForm;
class TAboutForm;

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  // Runs the window's creation steps (FormCreate). appDir is the program folder
  // (ending in the separator); arguments are the command-line parameters without the
  // program name, as the bytes the system gave. runner runs the encoder for the window's
  // jobs; none: the real process.
  TMainForm(Shell& shell, const std::string& appDir, const std::vector<std::string>& arguments,
            std::unique_ptr<EncoderRunner> runner = nullptr, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The dialogs are created after the main window; the program hands them over here.
  void AttachDialogs(TopSettingForm* opSetting, TSettingForm* setting, TAboutForm* about);

  Shell& shell() { return shell_; }

  // ---- values fixed at start-up, for the dialogs ----
  const std::string& AppDir() const { return appDir_; }
  const std::string& EncoderPath() const { return encoderPath_; }
  const std::string& VersionText() const { return versionText_; }
  const ProgramInfo& Info() const { return info_; }
  const std::string& HelpFile() const { return helpFile_; }
  // The preferences file and the folder of job logs, each fixed once at start-up.
  const std::string& PreferencesFile() const { return preferencesFile_; }
  const std::string& LogFolder() const { return logFolder_; }
  const FileDialogSpec& OpenDialog1() const { return openDialog1_; }
  const FileDialogSpec& SaveDialog1() const { return saveDialog1_; }

  // ---- the output file box, as a value (the Settings dialog copies it in and out) ----
  QString OutputFileText() const;
  void SetOutputFileText(const QString& text);

  // ---- task list ----
  TaskModel& Tasks() { return *tasks_; }
  // Adds one file as a new last row (asking about a file already listed) and probes it.
  // A file that cannot be added is told in a message at the end of the adding.
  void AddFile(const std::string& path);
  // Adds the supported files lying directly in folder; the files that cannot be added
  // are told together at the end.
  void AddFolder(const std::string& folder);

  // ---- profile ----
  // The profile file of the chooser's text: the user's own profile of that name, else the
  // program folder's (whatever the letter case of its extension).
  std::string ProfilePath() const;
  void cmbProfileChange();

  // The looks of Start and Stop: normal, hover, pressed.
  const std::array<QPixmap, 3>& StartPictures() const { return ImageList4; }
  const std::array<QPixmap, 3>& StopPictures() const { return ImageList5; }

  // ---- job ----
  Job& job() { return *job_; }
  void imgStartClick();
  void imgStopClick();

  // A termination signal asks the program to end: dialogs that wait for the user end
  // as if cancelled, no new message waits for anyone, a running job ends as Stop ends
  // it, and the window then closes as the user closes it (the preferences stored).
  void CloseForSignal();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ---- layout and start-up (MainForm.cpp) ----
  void BuildLayout();
  void BuildToolbar();
  void BuildTaskArea();
  void BuildBottomBar();
  void BuildWelcomePanel();
  void ConnectHandlers();
  void FormCreate(const std::vector<std::string>& arguments);
  void FormShow();
  void FormClose();
  void bbtnSettingClick();
  void tbtnSettingClick();
  void tbtnAboutClick();

  // ---- picture buttons and output-file buttons (MainFormButtons.cpp) ----
  void ConnectButtons();
  void LoadArtwork();
  void PictureMouseMove(PictureButton* button, const std::array<QPixmap, 3>& pictures);
  void PictureMouseDown(PictureButton* button, const std::array<QPixmap, 3>& pictures);
  void PictureMouseUp(PictureButton* button, const std::array<QPixmap, 3>& pictures);
  void Image1MouseMove();
  void bbtnBrowserClick();
  void bbtnOpenClick();
  void tbtnHelpClick();

  // ---- task list (MainFormTaskList.cpp) ----
  void ConnectTaskList();
  void TakeCommandLine(const std::vector<std::string>& arguments);
  // Runs one adding operation: a failure it does not handle is shown in the error box,
  // and the files it could not add are told in one message at its end.
  void RunAdding(const std::function<void()>& add);
  void AddOneFile(const std::string& path);
  void tbtnAddFileClick();
  void tbtnAddDirClick();
  void tbtnRemoveClick();
  void tbtnClearClick();
  void tbtnUpClick();
  void tbtnDownClick();
  void ltvTaskDblClick();
  void ppmTaskPopup();
  // names: the dropped paths as the file system has them (bytes, not text).
  void WMDropFiles(const std::vector<std::string>& names);
  void SetListBarButtonsEnabled(bool enabled);
  void EnableListBarIfRows();
  // A key went down in the list; true when the key was one of the list's own.
  bool ltvTaskKeyDown(int key);
  void ltvTaskResize();
  std::vector<bool> SelectedRows() const;
  void SelectRows(const std::vector<bool>& selected);
  void ExchangeRows(const std::vector<std::pair<int, int>>& exchanges);

  // ---- Start, Stop and the job's view (MainFormJob.cpp) ----
  void ConnectJob();
  // Start's checks; false when one failed (its message has been shown).
  bool CheckStart();
  // The job as the window's rows, output choices and Settings give it now.
  JobPlan MakePlan();
  void LockJobControls();
  void UnlockJobControls();
  void ShowView(bool jobView);
  void ShowProgress(int current, int total);
  void ShowJobMessage(const JobMessage& message);
  // Called when the window is asked to close: true while a job runs, which is then
  // stopped; the window closes once the job has ended.
  bool StopJobBeforeClose();

  // ---- keys, undo, the list's status line, the job in the title and in a desktop
  // notification, the folders file dialogs start in (MainFormDesktop.cpp) ----
  void BuildListStatus();
  void ConnectDesktop();
  void tbtnUndoClick();
  void UpdateUndoButton();
  void UpdateTaskSummary();
  // Selects the row being converted and scrolls it into view.
  void ShowRowAtWork(int row);
  // The title with the job's total percentage before it; the plain title for -1.
  void ShowPercentInTitle(int percent);
  // Tells a user who is not at the window how the job ended.
  void NotifyJobEnded(const JobOutcome& outcome);
  // The folder a file dialog of the task list starts in, and remembering the one used.
  QString StartFolder() const;
  void RememberFolder(const QString& folder);
  // Where Browser opens: the output's folder with its name proposed.
  QString BrowserStartPath() const;
  // Removes the flagged rows, or all, keeping them for one undo.
  void RemoveRowsKeepingUndo(const std::vector<bool>& which);
  void RemoveAllKeepingUndo();

  Shell& shell_;
  std::string appDir_;
  std::string encoderPath_;
  std::string versionText_;
  ProgramInfo info_;
  std::string helpFile_;
  // Whether the desktop has a CHM viewer: asked at the first Help and kept, since the
  // window waits while xdg-mime answers.
  std::optional<bool> chmViewerRegistered_;
  std::string preferencesFile_;
  std::string logFolder_;
  FileDialogSpec openDialog1_;
  FileDialogSpec saveDialog1_;

  // ---- the other windows ----
  TopSettingForm* OpSettingForm = nullptr;
  TSettingForm* SettingForm = nullptr;
  TAboutForm* AboutForm = nullptr;

  // ---- the rows and the job ----
  TaskModel* tasks_ = nullptr;
  std::unique_ptr<EncoderRunner> runner_;
  Job* job_ = nullptr;
  bool CloseWhenJobEnds = false;  // the window was asked to close during a job
  int RememberedWidth = 0;
  TaskUndo Undo;           // the rows the last Delete or Clear removed
  std::string LastFolder;  // the folder the task list's file dialogs last used

  bool ClosingForSignal = false;  // nothing may wait for the user any more

  // ---- the adding operation that runs, and the files it could not add so far ----
  bool adding_ = false;
  std::vector<SkippedFile> skipped_;
  // Each added file's stamp when it was probed, so that Start probes a changed one again.
  std::map<std::string, FileStamp> probedStamps_;

  // ---- toolbar ----
  QFrame* panToolbar = nullptr;
  QToolButton* tbtnAddFile = nullptr;
  QToolButton* tbtnAddDir = nullptr;
  QToolButton* tbtnSetting = nullptr;
  QToolButton* tbtnAbout = nullptr;
  QToolButton* tbtnHelp = nullptr;

  // ---- task list area ----
  QFrame* panMain = nullptr;
  QFrame* panLeft = nullptr;
  QFrame* panRight = nullptr;
  QFrame* Panel1 = nullptr;
  QTreeView* ltvTask = nullptr;
  QFrame* Panel2 = nullptr;
  QToolButton* tbtnRemove = nullptr;
  QToolButton* tbtnClear = nullptr;
  QToolButton* tbtnUp = nullptr;
  QToolButton* tbtnDown = nullptr;
  QToolButton* tbtnUndo = nullptr;
  QLabel* labTaskSummary = nullptr;  // number of files and their total length
  QMenu* ppmTask = nullptr;
  QAction* Open1 = nullptr;
  QAction* AddFiles1 = nullptr;
  QAction* AddDirectorys1 = nullptr;
  QAction* Remove1 = nullptr;
  QAction* Clear1 = nullptr;

  // ---- welcome panel over the task list area ----
  QFrame* panltvTask = nullptr;
  QLabel* Image12 = nullptr;
  QLabel* Image13 = nullptr;
  QLabel* labProgramName = nullptr;

  // ---- bottom bar ----
  QFrame* panBottom = nullptr;
  QFrame* panBottomCenter = nullptr;  // setup view
  QComboBox* cmbProfile = nullptr;
  QPushButton* bbtnSetting = nullptr;
  QLineEdit* edtOutputFile = nullptr;
  QPushButton* bbtnBrowser = nullptr;
  QPushButton* bbtnOpen = nullptr;
  QFrame* panBottomLeft = nullptr;  // job view
  QLabel* labProcessTitle = nullptr;
  QLabel* labConvertingFile = nullptr;
  QLabel* labElapsed = nullptr;
  QLabel* labRemaining = nullptr;
  QProgressBar* pgbCurrent = nullptr;
  QLabel* labCurProgress = nullptr;
  QProgressBar* pgbTotal = nullptr;
  QLabel* labTotalProgress = nullptr;
  QLabel* imgBottomBack = nullptr;  // stretched background between the views and the logo
  QFrame* panLogo = nullptr;
  QLabel* Image9 = nullptr;
  PictureButton* imgStart = nullptr;
  PictureButton* imgStop = nullptr;
  // Normal, hover and pressed looks of Start and Stop.
  std::array<QPixmap, 3> ImageList4;
  std::array<QPixmap, 3> ImageList5;
};

}  // namespace vuvide
