/*
 * Runs the actions that need no window on a QCoreApplication: the help text, the version title
 * built from the preferences file, the profile names, or the join. Every action except Join
 * returns kExitDone directly. Join returns RunJoin's status after EndBySignal has been handed the
 * signal number. Wrong and Window both fall through to the error message and exit status 2.
 */
#include "cli/CommandLineMain.h"

#include <QCoreApplication>
#include <clocale>
#include <cstdio>

#include "cli/JoinCommand.h"
#include "core/AppLocations.h"
#include "core/IniFile.h"
#include "core/PathRoutines.h"
#include "core/Preferences.h"
#include "core/ProgramInfo.h"
#include "platform/QuitSignals.h"

namespace vuvide {

int RunCommandLine(int argc, char** argv, const CliOptions& options) {
  // File names reach the media library as wide texts; that needs the user's locale.
  std::setlocale(LC_ALL, "");
  // Numbers are written and read with '.' whatever the user's locale is, while everything else
  // keeps the locale set on the line before.
  std::setlocale(LC_NUMERIC, "C");
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QString::fromUtf8(kProductName));
  // The folder ends in a separator because callers append file names to it directly, as
  // JoinCommand does with appDir + "asapi.dll".
  const std::string appDir =
      AddTrailingBackslash(QCoreApplication::applicationDirPath().toStdString());
  switch (options.action) {
    case CliOptions::Action::Help:
      std::fputs(CliUsage().c_str(), stdout);
      return kExitDone;
    case CliOptions::Action::Version: {
      const std::string version = ReadIniString(PreparePreferencesFile(appDir), prefs::kMain,
                                                prefs::kVersion, prefs::kDefaultVersion);
      std::printf("%s\n", MainWindowTitle(kProductName, version).c_str());
      return kExitDone;
    }
    case CliOptions::Action::ListProfiles:
      for (const std::string& name : ListProfileNames(appDir)) std::printf("%s\n", name.c_str());
      return kExitDone;
    case CliOptions::Action::Join: {
      int signal = 0;
      const int status = RunJoin(options, appDir, signal);
      // RunJoin sets signal to 0 when no signal was caught.
      EndBySignal(signal);
      return status;
    }
    case CliOptions::Action::Wrong:
    case CliOptions::Action::Window:
      break;
  }
  // Reached for Wrong, which has its reason in options.wrong. It is also reached for Window, whose
  // wrong text is empty.
  std::fprintf(stderr, "vuvide: %s\nTry \"vuvide --help\".\n", options.wrong.c_str());
  return kExitWrongCommandLine;
}

}  // namespace vuvide
