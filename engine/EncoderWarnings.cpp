#include "engine/EncoderWarnings.h"

#include <algorithm>

namespace vuvide {

void WarningReader::Take(std::string_view chunk) {
  for (const char c : chunk) {
    if (c == '\n' || c == '\r') {
      EndLine();
      continue;
    }
    // Longer lines are cut: what is kept of them is enough to tell and to name.
    if (line_.size() < kWarningPrefix.size() + kMaxWarningLength && c != '\0') line_ += c;
  }
}

void WarningReader::Finish() {
  EndLine();
}

void WarningReader::EndLine() {
  if (line_.starts_with(kWarningPrefix)) {
    std::string text = line_.substr(kWarningPrefix.size());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    if (text.empty()) {
      // A bare prefix says nothing worth telling.
    } else if (warnings_.size() < kMaxWarnings) {
      warnings_.push_back(std::move(text));
    } else {
      ++dropped_;
    }
  }
  line_.clear();
}

}  // namespace vuvide
