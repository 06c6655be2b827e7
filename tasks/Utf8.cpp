/*
 * Decodes one UTF-8 character from the start of a text and rejects every ill-formed byte sequence.
 */
#include "tasks/Utf8.h"

namespace vuvide {

Utf8Sequence FirstUtf8Sequence(std::string_view text) {
  if (text.empty()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // Lead bytes 0x80 to 0xC1 and 0xF5 upward reach the last branch: they are continuation bytes,
  // overlong two-byte leads or too high.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {};
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return {};
    // Each continuation byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC, with
    // length 3.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return {length, code};
}

}  // namespace vuvide
