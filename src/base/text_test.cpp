#include "base/text.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

TEST(SplitGbk, TrailBytesNeverSeparate) {
  // "表" is B1 ED and "\xD5\x5C" is a character whose trail byte is '\'.
  const std::string s = "C:\\\xD5\x5C\\b";
  const auto parts = splitGbk(s, '\\');
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], "C:");
  EXPECT_EQ(parts[1], "\xD5\x5C");
  EXPECT_EQ(parts[2], "b");
}

TEST(SplitBytes, KeepsEmptyParts) {
  const auto parts = splitBytes("a#!#b#!##!#", "#!#");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "a");
  EXPECT_EQ(parts[1], "b");
  EXPECT_EQ(parts[2], "");
  EXPECT_EQ(parts[3], "");
}

TEST(ToInt, ReadsLeadingNumber) {
  struct Case { const char* in; int32_t want; } cases[] = {
      {"", 0}, {"abc", 0}, {"12", 12}, {" 7x", 7}, {"2x", 2}, {"-5", -5},
      {"+3", 3}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(toInt(c.in), c.want) << c.in;
}

TEST(AsciiLower, LeavesTrailBytesAlone) {
  // 0x81 0x41 is a double-byte character whose trail byte is 'A'.
  EXPECT_EQ(asciiLower("AbC\x81\x41Z"), "abc\x81\x41z");
}

// The product name becomes a folder that is later removed with everything
// in it, and a registry key: it must name nothing but itself.
TEST(PlainFolderName, OnlyNamesThatStayInsideTheirFolder) {
  struct Case {
    std::string_view name;
    bool plain;
  } cases[] = {
      {"App", true},
      {"My App 2.0", true},
      {"\xD1\xDD\xCA\xBE", true},  // 演示
      {"\xB1\x5C\xC3\x7C", true},  // trail bytes 0x5C and 0x7C are parts of characters
      {" App", true},
      {"COM10", true},
      {"Console", true},
      {"", false},
      {".", false},
      {"..", false},
      {"...", false},
      {"a\\..\\..", false},
      {"..\\x", false},
      {"a/b", false},
      {"C:x", false},
      {"a*", false},
      {"a?", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {std::string_view("a\0b", 3), false},
      {"a\tb", false},
      {"a\x1F", false},
      {"App.", false},
      {"App ", false},
      {"\xD1", false},      // a lead byte without its trail byte
      {"\xD1/", false},     // no GBK character: '/' stays a separator
      {"\xD1\x7F", false},  // not a GBK trail byte
      {"CON", false},
      {"nul.txt", false},
      {"Com1", false},
      {"lpt9.log", false},
      {"con .txt", false},
      {"CONIN$", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPlainFolderName(c.name), c.plain) << Text(c.name);
}

}  // namespace
}  // namespace zul
