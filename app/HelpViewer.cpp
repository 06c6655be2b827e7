#include "app/HelpViewer.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "core/AppLocations.h"

namespace vuvide {
namespace {

// The types a .chm file goes by: the registered one and the older name that viewers
// still list.
constexpr const char* kChmTypes[] = {"application/vnd.ms-htmlhelp", "application/x-chm"};

// The desktop id of the default program for a MIME type, as xdg-mime answers it (it asks
// the desktop's own database under GNOME and KDE, and reads the XDG files elsewhere).
QString DefaultApplication(const QString& mimeType) {
  QProcess query;
  query.setStandardInputFile(QProcess::nullDevice());
  query.setStandardErrorFile(QProcess::nullDevice());
  query.start("xdg-mime", {"query", "default", mimeType});
  if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit ||
      query.exitCode() != 0) {
    query.kill();
    query.waitForFinished(1000);
    return {};
  }
  const QStringList lines = QString::fromUtf8(query.readAllStandardOutput()).split('\n');
  return lines.value(0).trimmed();
}

}  // namespace

bool ChmViewerRegistered() {
  for (const char* type : kChmTypes) {
    const QString program = DefaultApplication(QString::fromLatin1(type));
    // A default left behind by a program that is no longer installed opens nothing.
    if (!program.isEmpty() && DesktopEntryInstalled(program.toStdString())) return true;
  }
  return false;
}

}  // namespace vuvide
