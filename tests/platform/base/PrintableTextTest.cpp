#include "platform/base/PrintableText.h"

#include <gtest/gtest.h>

namespace tempello {
namespace {

TEST(BasePrintableName, EscapesWhatWouldBreakALineAndKeepsText) {
  struct Case {
    std::string name;
    std::string printed;
  };
  const Case cases[] = {
      {"HV_01_02_2024.MOV", "HV_01_02_2024.MOV"},
      {"été ✓ 日本.MOV", "été ✓ 日本.MOV"},
      {"two\nlines.MOV", "two\\nlines.MOV"},
      {"tab\there\r.MOV", "tab\\there\\r.MOV"},
      {"bell\x07\x1b[31m.MOV", "bell\\x07\\x1b[31m.MOV"},
      {"del\x7f.MOV", "del\\x7f.MOV"},
      {"back\\slash", "back\\\\slash"},
      {"bad\xff\xfe.MOV", "bad\\xff\\xfe.MOV"},
      {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},
      {"cut \xe2\x9c", "cut \\xe2\\x9c"},                    // a sequence cut short
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},          // "/" in two bytes
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"next line \xc2\x85 sep \xe2\x80\xa8", "next line \\u0085 sep \\u2028"},
      {std::string("nul\0x", 5), "nul\\x00x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    const std::string printed = printableName(c.name);
    EXPECT_EQ(printed, c.printed);
    for (char ch : printed) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f);
  }
}

}  // namespace
}  // namespace tempello
