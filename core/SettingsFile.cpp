/*
 * Moves the Settings dialog's values between the ini file and a SettingsSnapshot. Both readers go
 * through ReadSection for the seven keys the two sections share; they differ only in the "Auto
 * Open Dir" default and in where TempDir comes from. Only "Main" is ever written; "Default" is
 * read and never changed here.
 */
#include "core/SettingsFile.h"

#include "core/AppLocations.h"
#include "core/IniFile.h"
#include "core/PathRoutines.h"
#include "core/Preferences.h"

namespace vuvide {
namespace {

// The keys the two sections share, with the one default that differs between them.
SettingsSnapshot ReadSection(const std::string& file, const char* section, bool openDirDefault) {
  SettingsSnapshot values;
  // A missing output file reads as empty text.
  values.OutputFile = ReadIniString(file, section, prefs::kOutputFile, "");
  values.OpenDir = ReadIniBool(file, section, prefs::kAutoOpenDir, openDirDefault);
  values.Exit = ReadIniBool(file, section, prefs::kAutoExit, false);
  values.TurnOff = ReadIniBool(file, section, prefs::kAutoTurnOff, false);
  values.Ask = ReadIniBool(file, section, prefs::kAsk, true);
  values.Overwrite = ReadIniBool(file, section, prefs::kOverwrite, false);
  values.Rename = ReadIniBool(file, section, prefs::kRename, false);
  return values;
}

}  // namespace

SettingsSnapshot ReadMainSettings(const std::string& file, const std::string& appDir) {
  SettingsSnapshot values = ReadSection(file, prefs::kMain, true);
  // The fallback is computed from appDir on each read, so it is only a default and is never stored
  // until the record is written.
  values.TempDir = ReadIniString(file, prefs::kMain, prefs::kTempDir, DefaultTempFolder(appDir));
  return values;
}

SettingsSnapshot ReadDefaultSettings(const std::string& file, const std::string& tempDir) {
  SettingsSnapshot values = ReadSection(file, prefs::kDefault, false);
  // The section "Default" has no temp key, so resetting to factory values keeps the temp folder
  // the caller passes in.
  values.TempDir = tempDir;
  return values;
}

// All eight keys are written every time, defaults included, so after one save none of them is
// missing from the file.
void WriteMainSettings(const std::string& file, const SettingsSnapshot& values) {
  WriteIniString(file, prefs::kMain, prefs::kOutputFile, values.OutputFile);
  WriteIniString(file, prefs::kMain, prefs::kTempDir, values.TempDir);
  WriteIniBool(file, prefs::kMain, prefs::kAutoOpenDir, values.OpenDir);
  WriteIniBool(file, prefs::kMain, prefs::kAutoExit, values.Exit);
  WriteIniBool(file, prefs::kMain, prefs::kAutoTurnOff, values.TurnOff);
  WriteIniBool(file, prefs::kMain, prefs::kAsk, values.Ask);
  WriteIniBool(file, prefs::kMain, prefs::kOverwrite, values.Overwrite);
  WriteIniBool(file, prefs::kMain, prefs::kRename, values.Rename);
}

}  // namespace vuvide
