#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// Characters of code page 936 as Windows maps them, including those where
// GBK tables differ: the euro sign at 0x80, the middle dot, the two dashes
// and a compatibility ideograph of row 0xFE. Trail bytes 0x5C ('\') and 0x40
// ('@') stay part of their character.
TEST(TextCodec, ConvertsCodePage936BothWays) {
  struct Case {
    std::string_view gbk;
    std::u16string_view utf16;
    std::string_view utf8;
  } const cases[] = {
      {"", u"", ""},
      {"a", u"a", "a"},
      {"\xD6\xD0", u"\u4E2D", "\xE4\xB8\xAD"},
      {"\x81\x5C", u"\u4E57", "\xE4\xB9\x97"},
      {"\x80", u"\u20AC", "\xE2\x82\xAC"},
      {"\xA1\xA4", u"\u00B7", "\xC2\xB7"},
      {"\xA1\xAA", u"\u2014", "\xE2\x80\x94"},
      {"\xA8\x44", u"\u2015", "\xE2\x80\x95"},
      {"\xA1\xAD", u"\u2026", "\xE2\x80\xA6"},
      {"\xA3\xA1", u"\uFF01", "\xEF\xBC\x81"},
      {"\xFE\x40", u"\uFA0C", "\xEF\xA8\x8C"},
      {"C:\\\xB0\xA1\\x", u"C:\\\u554A\\x", "C:\\\xE5\x95\x8A\\x"},
  };
  for (const Case& c : cases) {
    for (const Conversion mode : {Conversion::kStrict, Conversion::kLossy}) {
      std::u16string utf16;
      Text gbk;
      std::string utf8;
      EXPECT_TRUE(gbkToUtf16(c.gbk, &utf16, mode));
      EXPECT_EQ(utf16, c.utf16);
      EXPECT_TRUE(utf16ToGbk(c.utf16, &gbk, mode));
      EXPECT_EQ(gbk, c.gbk);
      EXPECT_TRUE(gbkToUtf8(c.gbk, &utf8, mode));
      EXPECT_EQ(utf8, c.utf8);
      gbk.clear();
      EXPECT_TRUE(utf8ToGbk(c.utf8, &gbk, mode));
      EXPECT_EQ(gbk, c.gbk);
      utf8.clear();
      EXPECT_TRUE(utf16ToUtf8(c.utf16, &utf8, mode));
      EXPECT_EQ(utf8, c.utf8);
    }
  }
}

// A strict conversion fails and keeps what the output held; a lossy one says
// it lost something and replaces each bad character once. Superscript two has
// no GBK form and must not become a look-alike "2".
TEST(TextCodec, StrictFailsWhereLossyReplaces) {
  const std::string_view badGbk[] = {"a\xFF" "b", "a\xD6", "a\x81\x7F" "b"};
  for (const std::string_view in : badGbk) {
    std::u16string utf16 = u"kept";
    std::string utf8 = "kept";
    EXPECT_FALSE(gbkToUtf16(in, &utf16, Conversion::kStrict));
    EXPECT_EQ(utf16, u"kept");
    EXPECT_FALSE(gbkToUtf8(in, &utf8, Conversion::kStrict));
    EXPECT_EQ(utf8, "kept");
    EXPECT_FALSE(gbkToUtf16(in, &utf16, Conversion::kLossy));
    ASSERT_FALSE(utf16.empty());
    EXPECT_EQ(utf16.front(), u'a');
    EXPECT_NE(utf16, u"kept");
  }

  const std::u16string_view badUtf16[] = {u"a\u00B2b", u"a\U0001F600b", std::u16string_view(u"a\xD800" "b", 3)};
  for (const std::u16string_view in : badUtf16) {
    Text gbk = "kept";
    EXPECT_FALSE(utf16ToGbk(in, &gbk, Conversion::kStrict));
    EXPECT_EQ(gbk, "kept");
    EXPECT_FALSE(utf16ToGbk(in, &gbk, Conversion::kLossy));
    EXPECT_EQ(gbk.front(), 'a');
    EXPECT_EQ(gbk.back(), 'b');
    EXPECT_EQ(gbk.find('2'), Text::npos);
    EXPECT_NE(gbk.find('?'), Text::npos);
  }

  for (const std::string_view in : {"a\xC2\xB2" "b", "a\xF0\x9F\x98\x80" "b", "a\xC3" "b"}) {
    Text gbk = "kept";
    EXPECT_FALSE(utf8ToGbk(in, &gbk, Conversion::kStrict));
    EXPECT_EQ(gbk, "kept");
    EXPECT_FALSE(utf8ToGbk(in, &gbk, Conversion::kLossy));
    EXPECT_EQ(gbk.front(), 'a');
    EXPECT_EQ(gbk.back(), 'b');
  }
  EXPECT_EQ(utf8ToGbk("a\xC2\xB2" "b"), "a?b");
  std::string utf8 = "kept";
  EXPECT_FALSE(utf16ToUtf8(std::u16string_view(u"a\xDC00", 2), &utf8, Conversion::kStrict));
  EXPECT_EQ(utf8, "kept");
  EXPECT_EQ(utf16ToUtf8(u"a\U0001F600"), "a\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace zul
