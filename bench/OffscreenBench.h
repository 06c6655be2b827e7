#pragma once
// What every benchmark that builds windows does first, before its QApplication: windows
// off screen, the user's locale for texts but C numbers, as the program itself reads them.
#include <QByteArray>
#include <clocale>

namespace vuvide::bench {

inline void PrepareOffscreen() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace vuvide::bench
