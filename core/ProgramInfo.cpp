/*
 * Fills the fixed identity record and builds the display texts from it. The results depend only on
 * the arguments, not on the system.
 */
#include "core/ProgramInfo.h"

namespace vuvide {

ProgramInfo MakeProgramInfo(const std::string& appDir) {
  ProgramInfo info;
  info.productName = kProductName;
  info.companyName = "Vantorel Software";
  info.webSite = "https://www.vantorel.example/";
  info.copyrightYear = "2008";
  info.otherProducts = {{
      {"Vantorel Video Converter", "https://www.vantorel.example/video-converter/"},
      {"Vantorel DVD Ripper", "https://www.vantorel.example/dvd-ripper/"},
      {"Vantorel Audio Extractor", "https://www.vantorel.example/audio-extractor/"},
  }};
  // appDir must already end in the separator, because nothing is added between it and the file
  // name.
  info.helpFile = appDir + "Vantorel.chm";
  return info;
}

std::string MainWindowTitle(const std::string& productName, const std::string& versionText) {
  // For "1.5" this gives the name, a blank and "V1.5".
  return productName + " " + "V" + versionText;
}

std::string LogoText(const std::string& productName) {
  const auto blank = productName.find(' ');
  // The text is split at the first blank only, so "A B C" gives "B C". A name ending in its only
  // blank gives "".
  return blank == std::string::npos ? productName : productName.substr(blank + 1);
}

std::string CopyrightText(const ProgramInfo& info) {
  return "Copyright (C) " + info.copyrightYear + " " + info.companyName;
}

}  // namespace vuvide
