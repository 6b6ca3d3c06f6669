#include "platform/base/PrintableText.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace tempello {

namespace {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes
};

// The UTF-8 sequence at the start of `bytes`; none if it is not well formed
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<CodePoint> decodeUtf8(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return CodePoint{lead, 1};
  std::size_t length;
  char32_t value;
  char32_t smallest;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return CodePoint{value, length};
}

std::string hexEscape(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string printableName(std::string_view bytes) {
  std::string printed;
  printed.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::optional<CodePoint> point = decodeUtf8(bytes);
    if (!point) {
      printed += hexEscape("\\x%02x", static_cast<std::uint8_t>(bytes[0]));
      bytes.remove_prefix(1);
      continue;
    }
    const char32_t c = point->value;
    if (c == '\n') {
      printed += "\\n";
    } else if (c == '\t') {
      printed += "\\t";
    } else if (c == '\r') {
      printed += "\\r";
    } else if (c == '\\') {
      printed += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      printed += hexEscape("\\x%02x", static_cast<unsigned>(c));
    } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      printed += hexEscape("\\u%04x", static_cast<unsigned>(c));
    } else {
      printed.append(bytes.substr(0, point->length));
    }
    bytes.remove_prefix(point->length);
  }
  return printed;
}

}  // namespace tempello
