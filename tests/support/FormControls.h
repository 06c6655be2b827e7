/*
 * Looks up a window's controls by object name and type through QObject::findChild, and bundles
 * them per window in a record whose members are filled as it is built. Each record's constructor
 * only stores the form. The macro gives every later member a default initializer that calls
 * Control, so all lookups run at construction, and a missing or differently typed control makes
 * the constructor throw. operator-> passes through to the form, so a record can stand in for its
 * window in a test.
 */
#pragma once
// The controls of the program's windows, found by their object names: the forms keep
// their controls to themselves, and tests reach them as a user's tools would. Each
// record also leads to its form (operator->).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <stdexcept>

#include "about/AboutForm.h"
#include "app/MainForm.h"
#include "prefs/SettingForm.h"
#include "profiles/OutputSettingsForm.h"
#include "widgets/PictureButton.h"

namespace vuvide::test {

// The child of owner with this object name; throws when there is none.
template <class T>
T* Control(const QObject& owner, const char* name) {
  // findChild searches all descendants, not just direct children, and returns null when the object
  // with that name has another type.
  T* found = owner.findChild<T*>(QString::fromUtf8(name));
  if (!found)
    throw std::runtime_error(owner.objectName().toStdString() + " has no control " + name);
  return found;
}

// Each use declares a member named like the control and fills it from *form. This works only
// because form is declared above every use, as members are initialized in declaration order.
#define VUVIDE_CONTROL(Type, name) Type* name = Control<Type>(*form, #name)

struct MainControls {
  // Keeps only the address of main; the form must outlive the record and every control pointer
  // taken from it.
  explicit MainControls(TMainForm& main) : form(&main) {}
  // Lets record->method() call the form itself, as in ui()->show().
  TMainForm* operator->() const { return form; }
  TMainForm* form;
  VUVIDE_CONTROL(QToolButton, tbtnAddFile);
  VUVIDE_CONTROL(QToolButton, tbtnAddDir);
  VUVIDE_CONTROL(QToolButton, tbtnSetting);
  VUVIDE_CONTROL(QToolButton, tbtnAbout);
  VUVIDE_CONTROL(QToolButton, tbtnHelp);
  VUVIDE_CONTROL(QTreeView, ltvTask);
  VUVIDE_CONTROL(QToolButton, tbtnRemove);
  VUVIDE_CONTROL(QToolButton, tbtnClear);
  VUVIDE_CONTROL(QToolButton, tbtnUp);
  VUVIDE_CONTROL(QToolButton, tbtnDown);
  // Menus, actions and timers are found the same way; they must be QObject descendants of the form
  // with that object name.
  VUVIDE_CONTROL(QMenu, ppmTask);
  VUVIDE_CONTROL(QAction, Open1);
  VUVIDE_CONTROL(QAction, AddFiles1);
  VUVIDE_CONTROL(QAction, AddDirectorys1);
  VUVIDE_CONTROL(QAction, Remove1);
  VUVIDE_CONTROL(QAction, Clear1);
  VUVIDE_CONTROL(QFrame, panltvTask);
  VUVIDE_CONTROL(QLabel, labProgramName);
  VUVIDE_CONTROL(QFrame, panBottomCenter);
  VUVIDE_CONTROL(QFrame, panBottomLeft);
  VUVIDE_CONTROL(QComboBox, cmbProfile);
  VUVIDE_CONTROL(QPushButton, bbtnSetting);
  VUVIDE_CONTROL(QLineEdit, edtOutputFile);
  VUVIDE_CONTROL(QPushButton, bbtnBrowser);
  VUVIDE_CONTROL(QPushButton, bbtnOpen);
  VUVIDE_CONTROL(QLabel, labProcessTitle);
  VUVIDE_CONTROL(QLabel, labConvertingFile);
  VUVIDE_CONTROL(QLabel, labElapsed);
  VUVIDE_CONTROL(QLabel, labRemaining);
  VUVIDE_CONTROL(QProgressBar, pgbCurrent);
  VUVIDE_CONTROL(QLabel, labCurProgress);
  VUVIDE_CONTROL(QProgressBar, pgbTotal);
  VUVIDE_CONTROL(QLabel, labTotalProgress);
  VUVIDE_CONTROL(QLabel, Image9);
  VUVIDE_CONTROL(PictureButton, imgStart);
  VUVIDE_CONTROL(PictureButton, imgStop);
  VUVIDE_CONTROL(QTimer, timerTime);  // the job's clock
};

// Each record searches only its own form, so a name used in two windows, such as edtOutputFile or
// btnOK, finds each window's own control.
struct SettingControls {
  explicit SettingControls(TSettingForm& dialog) : form(&dialog) {}
  TSettingForm* operator->() const { return form; }
  TSettingForm* form;
  VUVIDE_CONTROL(QFrame, panMain);
  VUVIDE_CONTROL(QLineEdit, edtOutputFile);
  VUVIDE_CONTROL(QLabel, labOutputFile);
  VUVIDE_CONTROL(QToolButton, SpeedButton1);
  VUVIDE_CONTROL(QLineEdit, edtTempDir);
  VUVIDE_CONTROL(QLabel, labTempDir);
  VUVIDE_CONTROL(QToolButton, SpeedButton2);
  VUVIDE_CONTROL(QFrame, Bevel2);
  VUVIDE_CONTROL(QCheckBox, chkOpenDir);
  VUVIDE_CONTROL(QCheckBox, chkExit);
  VUVIDE_CONTROL(QCheckBox, chkTurnoff);
  VUVIDE_CONTROL(QGroupBox, gpbOverWrite);
  VUVIDE_CONTROL(QRadioButton, rdbAsk);
  VUVIDE_CONTROL(QRadioButton, rdbOverWrite);
  VUVIDE_CONTROL(QRadioButton, rdbRename);
  VUVIDE_CONTROL(QPushButton, btnDefault);
  VUVIDE_CONTROL(QPushButton, btnOK);
  VUVIDE_CONTROL(QPushButton, btnCancel);
};

struct OutputSettingControls {
  explicit OutputSettingControls(TopSettingForm& dialog) : form(&dialog) {}
  TopSettingForm* operator->() const { return form; }
  TopSettingForm* form;
  VUVIDE_CONTROL(QComboBox, cmbVcodec);
  VUVIDE_CONTROL(QComboBox, cmbVbitrate);
  VUVIDE_CONTROL(QComboBox, cmbAspect);
  VUVIDE_CONTROL(QComboBox, cmbVideoQuality);
  VUVIDE_CONTROL(QComboBox, cmbEncoderSpeed);
  VUVIDE_CONTROL(QComboBox, cmbFrameRate);
  VUVIDE_CONTROL(QGroupBox, gpbOutputSize);
  VUVIDE_CONTROL(QRadioButton, rdbSelectSize);
  VUVIDE_CONTROL(QComboBox, cmbVideoSize);
  VUVIDE_CONTROL(QRadioButton, rdbManualSize);
  VUVIDE_CONTROL(QLineEdit, edtWidth);
  VUVIDE_CONTROL(QLineEdit, edtHeight);
  VUVIDE_CONTROL(QComboBox, cmbAcodec);
  // Both audio panels are looked up whatever codec is chosen; they only have to exist, not be
  // visible.
  VUVIDE_CONTROL(QFrame, panLavc);
  VUVIDE_CONTROL(QComboBox, cmbAbitrate);
  VUVIDE_CONTROL(QFrame, panMP3);
  VUVIDE_CONTROL(QLabel, labVBR);
  VUVIDE_CONTROL(QComboBox, cmbEncodeTo);
  VUVIDE_CONTROL(QLabel, labQuality);
  VUVIDE_CONTROL(QComboBox, cmbQuality);
  VUVIDE_CONTROL(QLabel, labBitrate);
  VUVIDE_CONTROL(QComboBox, cmbBitrate);
  VUVIDE_CONTROL(QComboBox, cmbChannels);
  VUVIDE_CONTROL(QComboBox, cmbSrate);
  VUVIDE_CONTROL(QGroupBox, gpbDecription);
  VUVIDE_CONTROL(QPlainTextEdit, memDescription);
  VUVIDE_CONTROL(QPushButton, btnOK);
  VUVIDE_CONTROL(QPushButton, btnCancel);
};

struct AboutControls {
  explicit AboutControls(TAboutForm& dialog) : form(&dialog) {}
  TAboutForm* operator->() const { return form; }
  TAboutForm* form;
  VUVIDE_CONTROL(QLabel, Image1);
  VUVIDE_CONTROL(QLabel, labProgramName);
  VUVIDE_CONTROL(QLabel, labVersion);
  VUVIDE_CONTROL(QLabel, labCopyright);
  VUVIDE_CONTROL(QLabel, labVisitWebsite);
  // LinkLabel members match only objects of that type: a plain QLabel of the same name makes the
  // lookup throw.
  VUVIDE_CONTROL(LinkLabel, labWebsite);
  VUVIDE_CONTROL(QLabel, Label7);
  VUVIDE_CONTROL(LinkLabel, labMore);
  VUVIDE_CONTROL(LinkLabel, Label8);
  VUVIDE_CONTROL(LinkLabel, Label9);
  VUVIDE_CONTROL(LinkLabel, Label10);
  VUVIDE_CONTROL(QPushButton, btnOK);
};

#undef VUVIDE_CONTROL

}  // namespace vuvide::test
