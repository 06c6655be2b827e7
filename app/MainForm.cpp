/*
 * Builds and runs the main converter window. The constructor lays out a toolbar, a task list with
 * a welcome panel laid over it, and a bottom bar whose setup and progress views share one place,
 * then connects the handlers and fills the window from the program folder and the preferences
 * file. The window owns the encoder runner and the Job that uses it, and the TaskModel that
 * ltvTask shows. It holds the settings and About dialogs only once AttachDialogs has given them,
 * and any of them may stay null. Preferences are read in FormCreate and FormShow and written back
 * in FormClose, and dropped files are handed to WMDropFiles.
 */
#include "app/MainForm.h"

#include <QAction>
#include <QByteArray>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

#include "about/AboutForm.h"
#include "core/AppLocations.h"
#include "core/Extensions.h"
#include "core/IniFile.h"
#include "core/PathRoutines.h"
#include "core/Preferences.h"
#include "core/UserFolders.h"
#include "engine/Job.h"
#include "engine/ProcessRunner.h"
#include "platform/Guarded.h"
#include "prefs/SettingForm.h"
#include "profiles/OutputSettingsForm.h"
#include "tasks/TaskModel.h"
#include "widgets/Controls.h"
#include "widgets/LayoutScale.h"
#include "widgets/PictureButton.h"
#include "widgets/WindowRoles.h"

namespace vuvide {
namespace {

// Client area of the window: 798 x 559 outside, less the frame and the title bar.
constexpr int kClientWidth = 790;
constexpr int kClientHeight = 525;
// These sizes are in layout pixels and Scaled converts them where they are used; BuildWelcomePanel
// subtracts them from the client size to cover the task list area.
constexpr int kToolbarHeight = 55;
constexpr int kBottomHeight = 77;
constexpr int kListBarHeight = 35;
constexpr int kSideBorderWidth = 10;
// Both bottom views get this width, so whichever one shows leaves the logo panel in the same
// place.
constexpr int kViewPanelWidth = 612;
constexpr int kLogoWidth = 178;
constexpr std::array<int, 4> kColumnWidths{350, 90, 80, 150};

// Buttons that the skin leaves alone carry this tag value.
constexpr int kUnskinnedTag = 9999;

// Panels only lay the window out: a screen reader has nothing to say of them, unless
// they are given a name that tells what they group.
QFrame* NewPanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  return panel;
}

// Makes a flat button whose text is also its accessible name and its tooltip. The geometry is
// given in layout pixels and scaled here, and the tag keeps the skin from restyling the button.
QToolButton* NewFlatButton(QWidget* parent, const char* name, const QString& text, QRect geometry,
                           bool textUnderIcon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setAccessibleName(text);
  button->setToolTip(text);
  button->setAutoRaise(true);
  // StrongFocus lets both Tab and a click give the button focus.
  button->setFocusPolicy(Qt::StrongFocus);
  button->setToolButtonStyle(textUnderIcon ? Qt::ToolButtonTextUnderIcon
                                           : Qt::ToolButtonTextBesideIcon);
  button->setGeometry(Scaled(geometry));
  button->setProperty("tag", kUnskinnedTag);
  return button;
}

// The file a dropped URL names, as the bytes the file system has: they come from the
// URL's percent-encoding, since toLocalFile() turns a name that is not valid UTF-8 into
// one that does not exist. Empty for anything that is no file of this machine.
std::string DroppedPath(const QUrl& url) {
  if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == "localhost")) return {};
  // The fully encoded path keeps each non-ASCII byte as %XX, so toLatin1 loses nothing, and
  // fromPercentEncoding turns those back into raw bytes: %C3%A9 gives the two UTF-8 bytes of é.
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

}  // namespace

// The order of steps matters. The runner must exist before the Job that takes it by reference, and
// the model before BuildLayout hands it to ltvTask. The widgets must exist before ConnectHandlers,
// and FormCreate comes last because it fills them. A null runner is replaced by a ProcessRunner.
TMainForm::TMainForm(Shell& shell, const std::string& appDir,
                     const std::vector<std::string>& arguments,
                     std::unique_ptr<EncoderRunner> runner, QWidget* parent)
    : QWidget(parent), shell_(shell), runner_(std::move(runner)) {
  appDir_ = AddTrailingBackslash(appDir);
  if (!runner_) runner_ = std::make_unique<ProcessRunner>();
  job_ = new Job(*runner_, this);
  job_->setObjectName("job");
  tasks_ = new TaskModel(this);
  tasks_->setObjectName("tasks");
  setObjectName("TMainForm");
  InstallWindowRoles();
  // Drops stay off until FormCreate has taken the command line; its step 10 turns them on.
  setAcceptDrops(false);
  BuildLayout();
  MakeAddingSession();
  ConnectHandlers();
  FormCreate(arguments);
}

// After this body, runner_ is destroyed with the members and only then does QWidget delete its
// children. Left as a child, job_ would therefore outlive the runner it refers to.
TMainForm::~TMainForm() {
  // The job refers to the runner: it goes first.
  delete job_;
}

// Until this is called, and for any null passed, the handlers that show these dialogs or load a
// profile do nothing with them.
void TMainForm::AttachDialogs(TopSettingForm* opSetting, TSettingForm* setting, TAboutForm* about) {
  OpSettingForm = opSetting;
  SettingForm = setting;
  AboutForm = about;
}

// The two callbacks read and write edtOutputFile, so a dialog can change the output file without
// holding the line edit. They capture this and must not be called once the window is gone.
DialogContext TMainForm::MakeDialogContext() {
  return DialogContext{*this,
                       shell_,
                       info_,
                       versionText_,
                       appDir_,
                       preferencesFile_,
                       saveDialog1_,
                       [this] { return OutputFileText(); },
                       [this](const QString& text) { SetOutputFileText(text); }};
}

void TMainForm::BuildLayout() {
  resize(Scaled(QSize(kClientWidth, kClientHeight)));
  // The minimum width is the two fixed bottom panels side by side (612 + 178 = 790, the full
  // client width). The minimum height leaves 120 layout pixels for the task list beside the 55 +
  // 77 of the bars.
  setMinimumSize(Scaled(QSize(kViewPanelWidth + kLogoWidth, kToolbarHeight + kBottomHeight + 120)));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The three bands are built before they are added. The welcome panel comes last because it is
  // laid over panMain, which must exist by then.
  BuildToolbar();
  BuildTaskArea();
  BuildBottomBar();
  column->addWidget(panToolbar);
  column->addWidget(panMain, 1);
  column->addWidget(panBottom);
  BuildWelcomePanel();
}

void TMainForm::BuildToolbar() {
  panToolbar = NewPanel(this, "panToolbar");
  panToolbar->setFixedHeight(Scaled(kToolbarHeight));
  panToolbar->setAccessibleName("Toolbar");
  const QRect first(8, 8, 89, 38);
  // Buttons are 89 wide at a 93 pitch, so the fifth, Help, starts at 8 + 4 * 93 = 380.
  const auto at = [&](int i) { return first.translated(i * 93, 0); };
  tbtnAddFile = NewFlatButton(panToolbar, "tbtnAddFile", "Add Files", at(0), true);
  tbtnAddDir = NewFlatButton(panToolbar, "tbtnAddDir", "Add Dir", at(1), true);
  tbtnSetting = NewFlatButton(panToolbar, "tbtnSetting", "Settings", at(2), true);
  tbtnAbout = NewFlatButton(panToolbar, "tbtnAbout", "About", at(3), true);
  tbtnHelp = NewFlatButton(panToolbar, "tbtnHelp", "Help", at(4), true);
}

void TMainForm::BuildTaskArea() {
  panMain = NewPanel(this, "panMain");
  auto* row = new QHBoxLayout(panMain);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  panLeft = NewPanel(panMain, "panLeft");
  panLeft->setFixedWidth(Scaled(kSideBorderWidth));
  panRight = NewPanel(panMain, "panRight");
  panRight->setFixedWidth(Scaled(kSideBorderWidth));
  Panel1 = NewPanel(panMain, "Panel1");
  row->addWidget(panLeft);
  row->addWidget(Panel1, 1);
  row->addWidget(panRight);

  auto* listColumn = new QVBoxLayout(Panel1);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);

  ltvTask = new QTreeView(Panel1);
  ltvTask->setObjectName("ltvTask");
  ltvTask->setAccessibleName("Task List");
  ltvTask->setModel(tasks_);
  ltvTask->setRootIsDecorated(false);
  ltvTask->setItemsExpandable(false);
  ltvTask->setUniformRowHeights(true);
  ltvTask->setSortingEnabled(false);
  ltvTask->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ltvTask->setSelectionBehavior(QAbstractItemView::SelectRows);
  ltvTask->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ltvTask->setContextMenuPolicy(Qt::CustomContextMenu);
  // Columns can neither be clicked to sort nor moved, so the column order stays the one that
  // kColumnWidths is applied to in FormCreate.
  ltvTask->header()->setSectionsClickable(false);
  ltvTask->header()->setSectionsMovable(false);
  // The header does not stretch the last column; width changes are left to ltvTaskResize, which
  // the event filter runs on each Resize of the list.
  ltvTask->header()->setStretchLastSection(false);
  // Rows are dragged into order within the list; files dragged in from elsewhere are
  // left to the window, which adds them.
  ltvTask->setDragDropMode(QAbstractItemView::InternalMove);
  ltvTask->setDefaultDropAction(Qt::MoveAction);
  ltvTask->setDragDropOverwriteMode(false);
  ltvTask->setDropIndicatorShown(true);
  // Through this filter the window gets key presses on the list before the view does, and sees the
  // list's resizes.
  ltvTask->installEventFilter(this);
  listColumn->addWidget(ltvTask, 1);

  Panel2 = NewPanel(Panel1, "Panel2");
  Panel2->setFixedHeight(Scaled(kListBarHeight));
  // List bar buttons are 100 wide at a pitch of about 104 layout pixels, from 21 to 438.
  const auto listBarButton = [&](const char* name, const QString& text, int left) {
    return NewFlatButton(Panel2, name, text, QRect(left, 6, 100, 22), false);
  };
  tbtnRemove = listBarButton("tbtnRemove", "Delete", 21);
  tbtnClear = listBarButton("tbtnClear", "Clear", 125);
  tbtnUp = listBarButton("tbtnUp", "Move Up", 229);
  tbtnDown = listBarButton("tbtnDown", "Move Down", 334);
  tbtnUndo = listBarButton("tbtnUndo", "Undo", 438);
  Panel2->setAccessibleName("List buttons");
  BuildListStatus();
  listColumn->addWidget(Panel2);

  // The menu belongs to the window. With the list's CustomContextMenu policy, the view shows no
  // menu of its own and only signals a request.
  ppmTask = new QMenu(this);
  ppmTask->setObjectName("ppmTask");
  Open1 = ppmTask->addAction("Open");
  Open1->setObjectName("Open1");
  ppmTask->addSeparator();
  AddFiles1 = ppmTask->addAction("Add Files...");
  AddFiles1->setObjectName("AddFiles1");
  AddDirectorys1 = ppmTask->addAction("Add Directorys...");
  AddDirectorys1->setObjectName("AddDirectorys1");
  ppmTask->addSeparator();
  Remove1 = ppmTask->addAction("Remove");
  Remove1->setObjectName("Remove1");
  Clear1 = ppmTask->addAction("Clear");
  Clear1->setObjectName("Clear1");
}

void TMainForm::BuildBottomBar() {
  panBottom = NewPanel(this, "panBottom");
  panBottom->setFixedHeight(Scaled(kBottomHeight));
  auto* row = new QHBoxLayout(panBottom);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  // Setup view.
  panBottomCenter = NewPanel(panBottom, "panBottomCenter");
  panBottomCenter->setFixedWidth(Scaled(kViewPanelWidth));
  panBottomCenter->setAccessibleName("Output");
  auto* profileLabel = NewLabel(panBottomCenter, "labProfile", "Profile:", QPoint(10, 13));
  cmbProfile = new QComboBox(panBottomCenter);
  cmbProfile->setObjectName("cmbProfile");
  NameChooser(cmbProfile, "Profile");
  cmbProfile->setEditable(false);
  cmbProfile->setGeometry(Scaled(QRect(84, 9, 439, 23)));
  // Buddies tie each caption to its control, so a screen reader knows which field the caption
  // names.
  profileLabel->setBuddy(cmbProfile);
  bbtnSetting = NewButton(panBottomCenter, "bbtnSetting", "&Setting", QRect(529, 8, 75, 25));
  auto* outputLabel = NewLabel(panBottomCenter, "labOutputFile", "Output File:", QPoint(10, 47));
  edtOutputFile = new QLineEdit(panBottomCenter);
  edtOutputFile->setObjectName("edtOutputFile");
  edtOutputFile->setAccessibleName("Output File");
  edtOutputFile->setGeometry(Scaled(QRect(84, 43, 350, 23)));
  // Files dropped anywhere on the window go to the task list, this box included.
  edtOutputFile->setAcceptDrops(false);
  outputLabel->setBuddy(edtOutputFile);
  bbtnBrowser = NewButton(panBottomCenter, "bbtnBrowser", "&Browser", QRect(443, 42, 78, 25));
  bbtnOpen = NewButton(panBottomCenter, "bbtnOpen", "&Open", QRect(529, 42, 75, 25));
  row->addWidget(panBottomCenter);

  // Job view, in the same place.
  panBottomLeft = NewPanel(panBottom, "panBottomLeft");
  panBottomLeft->setFixedWidth(Scaled(kViewPanelWidth));
  panBottomLeft->setAccessibleName("Progress");
  labProcessTitle = NewLiveLabel(panBottomLeft, "labProcessTitle",
                                 "Converting (Prepare):", QRect(10, 6, 170, 17), "Pass");
  labConvertingFile = NewLiveNameLabel(panBottomLeft, "labConvertingFile", "No File",
                                       QRect(180, 6, 176, 17), "Current File");
  NewLabel(panBottomLeft, "labElapsedCaption", "Time Elapsed:", QPoint(362, 6));
  labElapsed =
      NewLiveLabel(panBottomLeft, "labElapsed", "00:00:00", QRect(436, 6, 50, 17), "Time Elapsed");
  NewLabel(panBottomLeft, "labRemainingCaption", "Time Remaining:", QPoint(490, 6));
  labRemaining = NewLiveLabel(panBottomLeft, "labRemaining", "00:00:00", QRect(566, 6, 50, 17),
                              "Time Remaining");
  NewLabel(panBottomLeft, "labCurrentCaption", "Current Progress:", QPoint(10, 30));
  pgbCurrent = new QProgressBar(panBottomLeft);
  pgbCurrent->setObjectName("pgbCurrent");
  pgbCurrent->setAccessibleName("Current Progress");
  // The bars run from 0 to 100 and hide their own text; the percentage shows in the live label
  // beside each bar.
  pgbCurrent->setRange(0, 100);
  pgbCurrent->setTextVisible(false);
  pgbCurrent->setGeometry(Scaled(QRect(112, 30, 442, 17)));
  labCurProgress = NewLiveLabel(panBottomLeft, "labCurProgress", "0%", QRect(562, 30, 40, 17),
                                "Current Progress");
  NewLabel(panBottomLeft, "labTotalCaption", "Total Progress:", QPoint(10, 53));
  pgbTotal = new QProgressBar(panBottomLeft);
  pgbTotal->setObjectName("pgbTotal");
  pgbTotal->setAccessibleName("Total Progress");
  pgbTotal->setRange(0, 100);
  pgbTotal->setTextVisible(false);
  pgbTotal->setGeometry(Scaled(QRect(112, 53, 442, 17)));
  labTotalProgress = NewLiveLabel(panBottomLeft, "labTotalProgress", "0%", QRect(562, 53, 40, 17),
                                  "Total Progress");
  row->addWidget(panBottomLeft);

  imgBottomBack = new QLabel(panBottom);
  imgBottomBack->setObjectName("imgBottomBack");
  imgBottomBack->setScaledContents(true);
  // This is the only stretching item in the bottom row, so any width beyond 612 + 178 goes to this
  // background between the view and the logo.
  row->addWidget(imgBottomBack, 1);

  // Logo panel with Start and Stop.
  panLogo = NewPanel(panBottom, "panLogo");
  panLogo->setFixedWidth(Scaled(kLogoWidth));
  Image9 = new QLabel(panLogo);
  Image9->setObjectName("Image9");
  Image9->setGeometry(0, 0, Scaled(kLogoWidth), Scaled(kBottomHeight));
  // Mouse tracking makes Image9 send MouseMove events with no button held, and the event filter
  // passes them to Image1MouseMove.
  Image9->setMouseTracking(true);
  Image9->installEventFilter(this);
  imgStart = new PictureButton(panLogo);
  imgStart->setObjectName("imgStart");
  imgStart->setText("Start");
  imgStart->setAccessibleName("Start");
  imgStart->setGeometry(Scaled(QRect(25, 7, 133, 65)));
  // Stop takes Start's place, one pixel further left, and starts hidden.
  imgStop = new PictureButton(panLogo);
  imgStop->setObjectName("imgStop");
  imgStop->setText("Stop");
  imgStop->setAccessibleName("Stop");
  imgStop->setGeometry(Scaled(QRect(24, 7, 133, 65)));
  imgStop->hide();
  row->addWidget(panLogo);
}

void TMainForm::BuildWelcomePanel() {
  // The welcome panel is a child of panMain but not in its row layout, so it keeps the fixed
  // geometry set below rather than following the layout.
  panltvTask = NewPanel(panMain, "panltvTask");
  // Over the whole task list area (770 x 393 in the layout's pixels), between the side
  // borders and between the toolbar and the bottom bar.
  panltvTask->setGeometry(0, 0, Scaled(kClientWidth) - 2 * Scaled(kSideBorderWidth),
                          Scaled(kClientHeight) - Scaled(kToolbarHeight) - Scaled(kBottomHeight));
  panltvTask->setAccessibleName("Welcome");
  Image12 = new QLabel(panltvTask);
  Image12->setObjectName("Image12");
  Image12->setGeometry(panltvTask->rect());
  Image12->setScaledContents(true);
  Image13 = new QLabel(panltvTask);
  Image13->setObjectName("Image13");
  Image13->setGeometry(Scaled(QRect(40, 60, 320, 240)));
  labProgramName = new QLabel(panltvTask);
  labProgramName->setObjectName("labProgramName");
  labProgramName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont logoFont("Verdana");
  logoFont.setPixelSize(Scaled(17));
  logoFont.setBold(true);
  logoFont.setItalic(true);
  labProgramName->setFont(logoFont);
  labProgramName->setGeometry(Scaled(QRect(370, 40, 380, 28)));
  // Raised above Panel1 and the side borders, so the welcome picture covers the task list area.
  panltvTask->raise();
}

void TMainForm::ConnectHandlers() {
  // activated fires only on a choice made by the user, not on setCurrentIndex, which is why
  // FormShow calls cmbProfileChange itself after restoring the index.
  GuardedConnect(cmbProfile, &QComboBox::activated, this, shell_, [this] { cmbProfileChange(); });
  GuardedConnect(tbtnSetting, &QToolButton::clicked, this, shell_, [this] { tbtnSettingClick(); });
  GuardedConnect(tbtnAbout, &QToolButton::clicked, this, shell_, [this] { tbtnAboutClick(); });
  GuardedConnect(bbtnSetting, &QPushButton::clicked, this, shell_, [this] { bbtnSettingClick(); });
  ConnectButtons();
  ConnectTaskList();
  ConnectJob();
  ConnectDesktop();
}

// Runs once, from the constructor. The numbered steps keep their order: the preferences file comes
// before anything read from it, and versionText_ and info_ come before the title that uses them.
void TMainForm::FormCreate(const std::vector<std::string>& arguments) {
  // 1-2: the program folder and the encoder beside it; the files found from it.
  encoderPath_ = appDir_ + "asapi.dll";
  preferencesFile_ = PreparePreferencesFile(appDir_);
  logFolder_ = UserProgramFolder(UserFolder::State) + "logs" + kPathSeparator;
  // 3: header colour of the task list.
  ltvTask->header()->setStyleSheet(
      "QHeaderView::section { background-color: rgb(243, 243, 243); }");
  // 4: the version shown in the title.
  versionText_ =
      ReadIniString(preferencesFile_, prefs::kMain, prefs::kVersion, prefs::kDefaultVersion);
  // 5: product identity.
  info_ = MakeProgramInfo(appDir_);
  helpFile_ = info_.helpFile;
  setWindowTitle(QString::fromStdString(MainWindowTitle(info_.productName, versionText_)));
  labProgramName->setText(QString::fromStdString(LogoText(info_.productName)));
  labProgramName->setAccessibleName(labProgramName->text());
  // 6-7: file dialogs.
  saveDialog1_.filter = QString::fromStdString(SaveDialogFilter());
  saveDialog1_.defaultExtension = "avi";
  openDialog1_.filter = QString::fromStdString(OpenDialogFilter());
  openDialog1_.multiSelect = true;
  openDialog1_.mustExist = true;
  LastFolder = ReadIniString(preferencesFile_, prefs::kMain, prefs::kLastFolder, "");
  // 8: the profile chooser, in name order.
  for (const auto& name : ListProfileNames(appDir_))
    cmbProfile->addItem(QString::fromStdString(name));
  // No profile is chosen until FormShow restores the saved index.
  cmbProfile->setCurrentIndex(-1);
  // 9: files named on the command line.
  TakeCommandLine(arguments);
  // 10: dropped files.
  setAcceptDrops(true);
  // 11: the setup view.
  panBottomCenter->setFixedWidth(Scaled(kViewPanelWidth));
  panBottomLeft->setFixedWidth(Scaled(kViewPanelWidth));
  panBottomLeft->hide();
  // 12: first column widths; column stretching counts from the list's width now.
  for (int i = 0; i < 4; ++i)
    ltvTask->setColumnWidth(i, Scaled(kColumnWidths[static_cast<size_t>(i)]));
  RememberedWidth = ltvTask->width();
}

// Runs on every show asked for by the program (see showEvent), not only the first, so each such
// show restores the saved profile and output file again.
void TMainForm::FormShow() {
  const std::string& file = preferencesFile_;
  if (cmbProfile->count() > 0) {
    const int position = ReadIniInteger(file, prefs::kMain, prefs::kProfile, 0);
    // A stored index out of range, such as 7 with five profiles, leaves no profile chosen rather
    // than failing.
    cmbProfile->setCurrentIndex(position >= 0 && position < cmbProfile->count() ? position : -1);
    // A profile that cannot be read is told; the output file is restored all the same.
    RunGuarded(shell_, this, [this] { cmbProfileChange(); });
  }
  edtOutputFile->setText(
      QString::fromStdString(ReadIniString(file, prefs::kMain, prefs::kOutputFile, "")));
}

void TMainForm::FormClose() {
  const std::string& file = preferencesFile_;
  WriteIniInteger(file, prefs::kMain, prefs::kProfile, cmbProfile->currentIndex());
  WriteIniString(file, prefs::kMain, prefs::kOutputFile, edtOutputFile->text().toStdString());
  // An empty LastFolder is not written, so a folder stored by an earlier run stays.
  if (!LastFolder.empty()) WriteIniString(file, prefs::kMain, prefs::kLastFolder, LastFolder);
}

QString TMainForm::OutputFileText() const {
  return edtOutputFile->text();
}

void TMainForm::SetOutputFileText(const QString& text) {
  edtOutputFile->setText(text);
}

std::string TMainForm::ProfilePath() const {
  return ProfileFile(appDir_, cmbProfile->currentText().toStdString());
}

void TMainForm::cmbProfileChange() {
  const std::string path = ProfilePath();
  // Nothing is loaded when the file is missing or the settings dialog is not yet attached. A
  // failing load is not caught here and reaches the guard of whoever called.
  if (FileExists(path) && OpSettingForm) OpSettingForm->LoadProfile(path);
}

void TMainForm::bbtnSettingClick() {
  if (OpSettingForm) OpSettingForm->show();
}

void TMainForm::tbtnSettingClick() {
  if (SettingForm) SettingForm->show();
}

void TMainForm::tbtnAboutClick() {
  if (AboutForm) AboutForm->show();
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A profile that cannot be loaded is told in the error box; the window shows all the
  // same.
  if (!event->spontaneous()) RunGuarded(shell_, this, [this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // A running job is stopped first (MainFormJob.cpp); the window closes once
  // the job has ended.
  if (StopJobBeforeClose()) {
    event->ignore();
    return;
  }
  // Whether or not the values can be stored, the window closes: a failure is shown
  // in the error box and the program ends as the user asked. Ending on a signal nobody
  // may be there to answer a box: the failure goes to standard error instead.
  if (ClosingForSignal) {
    try {
      FormClose();
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "%s\n", failure.what());
    }
  } else {
    RunGuarded(shell_, this, [this] { FormClose(); });
  }
  // Each attached dialog is hidden and null ones are skipped, so none stays on screen after the
  // main window closes.
  for (QWidget* dialog : std::initializer_list<QWidget*>{OpSettingForm, SettingForm, AboutForm})
    if (dialog) dialog->hide();
  event->accept();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ltvTask) {
    if (event->type() == QEvent::KeyPress) {
      bool handled = false;
      // A key that ltvTaskKeyDown reports as handled never reaches the view. If the call fails,
      // handled stays false and the view still gets the key.
      RunGuarded(shell_, this,
                 [&] { handled = ltvTaskKeyDown(static_cast<QKeyEvent*>(event)->key()); });
      if (handled) return true;
    }
    // The resize is still passed on below, so the view handles it as well.
    if (event->type() == QEvent::Resize) ltvTaskResize();
  } else if (watched == Image9 && event->type() == QEvent::MouseMove) {
    Image1MouseMove();
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag that carries URLs is accepted here; which of them are local files is sorted out only
  // on drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  std::vector<std::string> names;
  for (const QUrl& url : event->mimeData()->urls())
    if (std::string path = DroppedPath(url); !path.empty()) names.push_back(std::move(path));
  // The drop is accepted before the files are added, so the drag source sees success even when
  // adding fails.
  event->acceptProposedAction();
  RunGuarded(shell_, this, [&] { WMDropFiles(names); });
}

}  // namespace vuvide
