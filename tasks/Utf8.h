#pragma once
// Reading UTF-8 one character at a time, by the strict rules: a name that breaks them is
// told to the user, and a text that breaks them never reaches the media library as is.
#include <cstddef>
#include <string_view>

namespace vuvide {

struct Utf8Sequence {
  std::size_t length = 0;  // bytes; 0: no well-formed sequence
  char32_t code = 0;
};

// The well-formed UTF-8 sequence at the start of text and the character it stands for.
// None (length 0) for an empty text, a stray or missing continuation byte, an overlong
// form, a surrogate or anything above U+10FFFF.
Utf8Sequence FirstUtf8Sequence(std::string_view text);

}  // namespace vuvide
