#include "prefs/SettingForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "core/Failure.h"
#include "core/PathRoutines.h"
#include "core/Preferences.h"
#include "platform/Guarded.h"
#include "widgets/Controls.h"
#include "widgets/LayoutScale.h"
#include "widgets/Skin.h"

namespace vuvide {
namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}
std::string Text(const QString& text) {
  return text.toStdString();
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& accessibleName,
                   QRect geometry) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAccessibleName(accessibleName);
  edit->setGeometry(Scaled(geometry));
  return edit;
}

// A small flat picture button beside an edit box; the mouse uses it, the keyboard
// passes it by.
QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& accessibleName,
                            QStyle::StandardPixmap picture, QRect geometry) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAccessibleName(accessibleName);
  button->setToolTip(accessibleName);
  button->setIcon(parent->style()->standardIcon(picture));
  button->setIconSize(Scaled(QSize(16, 16)));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setGeometry(Scaled(geometry));
  return button;
}

// Check boxes and radio buttons sit where the layout puts them. Their widths are made
// for the layout's own font; with a wider face a caption gets the room it needs, up to
// the right edge of its parent less the usual margin, rather than being cut off.
void PlaceCaptioned(QAbstractButton* button, QRect geometry) {
  geometry = Scaled(geometry);
  const int room = button->parentWidget()->width() - Scaled(8) - geometry.left();
  geometry.setWidth(std::max(geometry.width(), std::min(button->sizeHint().width(), room)));
  button->setGeometry(geometry);
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setAccessibleName(caption.trimmed());
  PlaceCaptioned(box, geometry);
  return box;
}

QRadioButton* NewRadioButton(QWidget* parent, const char* name, const QString& caption,
                             QRect geometry) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(name);
  button->setAccessibleName(caption);
  PlaceCaptioned(button, geometry);
  return button;
}

}  // namespace

TSettingForm::TSettingForm(DialogContext context)
    : ProgramDialog(std::move(context), "Settings", 391, 380) {
  setObjectName("TSettingForm");
  setAccessibleName("Settings");
  BuildLayout();
  ConnectHandlers();
  FormCreate();
}

void TSettingForm::BuildLayout() {
  // The layout's fixed positions are made for a narrow 8-point sans font; where the
  // first is missing, fonts of about its width come before the system's default.
  QFont font;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                    "Nimbus Sans", "Helvetica"});
  font.setStyleHint(QFont::SansSerif);
  setFont(LayoutFont(font));

  panMain = new QFrame(this);
  panMain->setObjectName("panMain");
  panMain->setFrameShape(QFrame::NoFrame);
  panMain->setGeometry(0, 0, width(), Scaled(5));

  edtOutputFile = NewEdit(this, "edtOutputFile", "Default Output File", QRect(112, 16, 225, 21));
  labOutputFile = NewLabel(this, "labOutputFile", "Default Output File:", QRect(8, 18, 102, 17));
  labOutputFile->setBuddy(edtOutputFile);
  SpeedButton1 = NewSpeedButton(this, "SpeedButton1", "Choose Default Output File",
                                QStyle::SP_DialogSaveButton, QRect(344, 16, 23, 22));
  edtTempDir = NewEdit(this, "edtTempDir", "Temp Folder", QRect(112, 48, 225, 21));
  labTempDir = NewLabel(this, "labTempDir", "Temp Folder:", QRect(8, 50, 102, 17));
  labTempDir->setBuddy(edtTempDir);
  SpeedButton2 = NewSpeedButton(this, "SpeedButton2", "Choose Temp Folder", QStyle::SP_DirOpenIcon,
                                QRect(344, 48, 23, 22));
  SpeedButton1->setIcon(ArtworkIcon("save"));
  SpeedButton2->setIcon(ArtworkIcon("folder-open"));

  // A sunken line along the bottom of the bevel's area.
  Bevel2 = new QFrame(this);
  Bevel2->setObjectName("Bevel2");
  Bevel2->setFrameShape(QFrame::NoFrame);
  Bevel2->setGeometry(Scaled(QRect(8, 72, 369, 17)));
  auto* line = new QFrame(Bevel2);
  line->setObjectName("Bevel2Line");
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, Bevel2->height() - 2, Bevel2->width(), 2);

  chkOpenDir =
      NewCheckBox(this, "chkOpenDir", "Open the output directory when the task is completed. ",
                  QRect(24, 104, 281, 17));
  chkExit = NewCheckBox(this, "chkExit", "Exit the program when the task is completed.",
                        QRect(24, 136, 233, 17));
  chkTurnoff = NewCheckBox(this, "chkTurnoff", "Turn off the computer when the task is completed.",
                           QRect(24, 168, 257, 17));

  gpbOverWrite = new QGroupBox("Output File Overwrite", this);
  gpbOverWrite->setObjectName("gpbOverWrite");
  gpbOverWrite->setAccessibleName("Output File Overwrite");
  gpbOverWrite->setGeometry(Scaled(QRect(16, 204, 353, 105)));
  rdbAsk = NewRadioButton(gpbOverWrite, "rdbAsk", "Ask me.", QRect(24, 24, 65, 17));
  rdbOverWrite = NewRadioButton(gpbOverWrite, "rdbOverWrite", "Overwrite", QRect(24, 50, 305, 17));
  rdbRename = NewRadioButton(gpbOverWrite, "rdbRename",
                             "Not overwrite (Rename to <Filename> + Index", QRect(24, 75, 305, 17));
  OverwriteGroup = new QButtonGroup(this);
  OverwriteGroup->setObjectName("OverwriteGroup");
  for (QRadioButton* choice : {rdbAsk, rdbOverWrite, rdbRename}) OverwriteGroup->addButton(choice);
  SetOverwriteTabStop();

  btnDefault = NewButton(this, "btnDefault", "&Load Default", QRect(16, 331, 89, 25));
  btnOK = NewButton(this, "btnOK", "&OK", QRect(208, 331, 75, 25));
  btnCancel = NewButton(this, "btnCancel", "&Cancel", QRect(296, 331, 75, 25));

  QWidget* const order[] = {btnOK,      btnCancel, btnDefault, edtOutputFile,
                            chkOpenDir, chkExit,   chkTurnoff, rdbOverWrite,
                            rdbRename,  rdbAsk,    edtTempDir};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  btnOK->setFocus();
}

void TSettingForm::ConnectHandlers() {
  Shell& seam = shell();
  GuardedConnect(btnOK, &QPushButton::clicked, this, seam, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &QPushButton::clicked, this, seam, [this] { btnCancelClick(); });
  GuardedConnect(btnDefault, &QPushButton::clicked, this, seam, [this] { btnDefaultClick(); });
  GuardedConnect(SpeedButton1, &QToolButton::clicked, this, seam, [this] { SpeedButton1Click(); });
  GuardedConnect(SpeedButton2, &QToolButton::clicked, this, seam, [this] { SpeedButton2Click(); });
  GuardedConnect(OverwriteGroup, &QButtonGroup::buttonToggled, this, seam,
                 [this] { SetOverwriteTabStop(); });
}

void TSettingForm::SetOverwriteTabStop() {
  // Tab enters the group at the selected choice, or at its first choice when none is
  // selected; the arrow keys move between the choices.
  QRadioButton* stop = rdbOverWrite;
  for (QRadioButton* choice : {rdbOverWrite, rdbRename, rdbAsk})
    if (choice->isChecked()) stop = choice;
  for (QRadioButton* choice : {rdbAsk, rdbOverWrite, rdbRename})
    choice->setFocusPolicy(choice == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TSettingForm::ApplyOverwriteChoice(QRadioButton* choice, bool selected) {
  if (selected) {
    choice->setChecked(true);  // the group clears the other two
  } else if (choice->isChecked()) {
    // An exclusive group refuses to clear its selected choice, but keeps none once it
    // is cleared; and only an exclusive group lets the arrow keys reach every choice
    // (the others take no Tab focus).
    OverwriteGroup->setExclusive(false);
    choice->setChecked(false);
    OverwriteGroup->setExclusive(true);
  }
}

SettingsSnapshot TSettingForm::ShownValues() const {
  SettingsSnapshot values;
  values.OutputFile = Text(edtOutputFile->text());
  values.TempDir = Text(edtTempDir->text());
  values.OpenDir = chkOpenDir->isChecked();
  values.Exit = chkExit->isChecked();
  values.TurnOff = chkTurnoff->isChecked();
  values.Ask = rdbAsk->isChecked();
  values.Overwrite = rdbOverWrite->isChecked();
  values.Rename = rdbRename->isChecked();
  return values;
}

void TSettingForm::ShowValues(const SettingsSnapshot& values, bool withTempDir) {
  edtOutputFile->setText(Text(values.OutputFile));
  if (withTempDir) edtTempDir->setText(Text(values.TempDir));
  chkOpenDir->setChecked(values.OpenDir);
  chkExit->setChecked(values.Exit);
  chkTurnoff->setChecked(values.TurnOff);
  ApplyOverwriteChoice(rdbAsk, values.Ask);
  ApplyOverwriteChoice(rdbOverWrite, values.Overwrite);
  ApplyOverwriteChoice(rdbRename, values.Rename);
}

void TSettingForm::FormCreate() {
  ShowValues(ReadMainSettings(context().preferencesFile, context().appDir));
}

void TSettingForm::FormShow() {
  // The base has disabled the main window; it stays so until the dialog closes.
  edtOutputFile->setText(context().outputFileText());
  snapshot_ = ShownValues();
}

void TSettingForm::FormClose() {
  // The base enables the main window again. Nothing else: closing by the title bar
  // neither saves nor puts the snapshot back, so changed values stay in force.
}

void TSettingForm::btnOKClick() {
  context().setOutputFileText(edtOutputFile->text());
  // A file that cannot be written ends the handler here (the error box tells it): the
  // dialog stays open so the user can try again or cancel.
  WriteMainSettings(context().preferencesFile, ShownValues());
  close();
}

void TSettingForm::btnCancelClick() {
  close();
  ShowValues(snapshot_);
}

void TSettingForm::btnDefaultClick() {
  const MessageRequest question = Message(this, "Are you sure to load the default preferences?",
                                          "Load Default", MsgIcon::Question, MsgButtons::YesNo);
  if (shell().messageBox(question) != MsgResult::Yes) return;
  ShowValues(ReadDefaultSettings(context().preferencesFile, Text(edtTempDir->text())), false);
}

// Both dialogs open where their box points, when its folder is there.
void TSettingForm::SpeedButton1Click() {
  FileDialogSpec dialog = context().saveDialog;
  dialog.startPath = FileStartPath(edtOutputFile->text());
  if (const auto chosen = shell().saveFile(this, dialog)) edtOutputFile->setText(*chosen);
}

void TSettingForm::SpeedButton2Click() {
  if (const auto chosen =
          shell().browseFolder(this, "Select the output directory.", edtTempDir->text()))
    edtTempDir->setText(Text(AddTrailingBackslash(Text(*chosen))));
}

}  // namespace vuvide
