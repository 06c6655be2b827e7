/*
 * Appends a full stop unless the last byte, read unsigned, is at most '.'; an empty message
 * becomes ".".
 */
#include "core/Failure.h"

namespace vuvide {

std::string WithFullStop(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) <= '.') return message;
  return message + ".";
}

}  // namespace vuvide
