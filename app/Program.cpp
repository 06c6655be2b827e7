#include "app/Program.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <clocale>

#include "about/AboutForm.h"
#include "app/Application.h"
#include "app/MainForm.h"
#include "platform/QuitSignals.h"
#include "core/PathRoutines.h"
#include "platform/Guarded.h"
#include "platform/QtShell.h"
#include "prefs/SettingForm.h"
#include "profiles/OutputSettingsForm.h"
#include "widgets/Skin.h"

namespace vuvide {

Program::Program(Shell& shell, const std::string& appDir, const std::vector<std::string>& arguments)
    : MainForm(std::make_unique<TMainForm>(shell, appDir, arguments)),
      OpSettingForm(std::make_unique<TopSettingForm>(MainForm->MakeDialogContext())),
      SettingForm(std::make_unique<TSettingForm>(MainForm->MakeDialogContext())),
      AboutForm(std::make_unique<TAboutForm>(MainForm->MakeDialogContext())) {
  MainForm->AttachDialogs(OpSettingForm.get(), SettingForm.get(), AboutForm.get());
}

Program::~Program() = default;

std::vector<std::string> ArgumentBytes(const QStringList& arguments) {
  std::vector<std::string> bytes;
  for (const QString& argument : arguments) bytes.push_back(argument.toStdString());
  return bytes;
}

int RunUntilClosed(Program& program, int& signal) {
  QuitSignals quitSignals;
  TMainForm& window = *program.MainForm;
  QObject::connect(&quitSignals, &QuitSignals::received, &window, [&window] {
    RunGuarded(window.shell(), &window, [&window] { window.CloseForSignal(); });
  });
  const int status = Application::exec();
  signal = quitSignals.Received();
  return status;
}

int RunProgram(int argc, char** argv) {
  // File names reach the media library as wide texts; that needs the user's locale.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  Application app(argc, argv);
  ApplySkin(app);
  QtShell shell;
  app.setShell(&shell);
  // The parameters as the system gave them (Qt has taken its own out): a name that is no
  // valid UTF-8 must reach the task list as it is, to be told as such.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  int status = 0;
  int signal = 0;
  {
    Program program(shell,
                    AddTrailingBackslash(QCoreApplication::applicationDirPath().toStdString()),
                    arguments);
    // The main window opens centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      program.MainForm->move(area.center() - program.MainForm->rect().center());
    }
    program.MainForm->show();
    status = RunUntilClosed(program, signal);
  }
  // The windows are gone, the job and its files with them.
  EndBySignal(signal);
  return status;
}

}  // namespace vuvide
