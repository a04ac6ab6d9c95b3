/*
 * Checks the mode filter three ways: typing one key at a time with the growing content as the kept
 * text, pasting into a given kept text, and the table of what each mode permits.
 */
#include "toolkit/text_mode.h"

#include <gtest/gtest.h>

namespace zul::toolkit {
namespace {

TEST(TextModeTest, TypingOneKeyAtATimeThroughTheFilter) {
  struct Case {
    TextMode mode;
    std::vector<const char*> keys;
    const char* result;
  };
  // The second decimal row keeps "/" and "9" but refuses "+", "," and ":", which all lie outside
  // codes 45 to 57.
  const Case cases[] = {
      {TextMode::kInteger, {"1", "a", "-", "2"}, "1-2"},
      {TextMode::kDecimal, {"1", ".", "2", ".", "3"}, "1.23"},
      {TextMode::kDecimal, {"/", "+", "9", ",", ":"}, "/9"},
      {TextMode::kNormal, {"a", ".", "\xD6\xD0"}, "a.\xD6\xD0"},
      {TextMode::kPassword, {"p", "w"}, "pw"},
      {TextMode::kReadOnly, {"a", "1"}, ""},
  };
  for (const Case& c : cases) {
    Text content;
    // Passing the content so far as the kept text lets the second "." in "1", ".", "2", ".", "3"
    // see the first one, so it is dropped and the result is "1.23".
    for (const char* key : c.keys) content += acceptedInput(c.mode, key, content);
    EXPECT_EQ(content, c.result) << static_cast<int>(c.mode);
  }
}

TEST(TextModeTest, PastedTextKeepsOnlyWhatTheModeAccepts) {
  struct Case {
    TextMode mode;
    const char* pasted;
    const char* kept;
    const char* accepted;
  };
  // The integer case drops both bytes of the double-byte character and the point. The two ".7"
  // cases differ only in whether the kept text already holds a point.
  const Case cases[] = {
      {TextMode::kInteger, "\xD6\xD0-12.5", "", "-125"},
      {TextMode::kDecimal, "1.2.3", "", "1.23"},
      {TextMode::kDecimal, ".7", "0.5", "7"},   // the kept text holds the point
      {TextMode::kDecimal, ".7", "05", ".7"},   // a replaced selection took it
      {TextMode::kNormal, "a\r\nb", "", "a\r\nb"},
  };
  for (const Case& c : cases) EXPECT_EQ(acceptedInput(c.mode, c.pasted, c.kept), c.accepted) << c.pasted;
}

TEST(TextModeTest, WhatEachModeAllows) {
  struct Case {
    TextMode mode;
    bool editable, selection, detaches;
  };
  const Case cases[] = {
      {TextMode::kNormal, true, true, false},    {TextMode::kReadOnly, false, true, true},
      {TextMode::kPassword, true, false, true},  {TextMode::kInteger, true, true, true},
      {TextMode::kDecimal, true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(modeEditable(c.mode), c.editable);
    EXPECT_EQ(modeAllowsSelection(c.mode), c.selection);
    EXPECT_EQ(modeDetachesInputMethod(c.mode), c.detaches);
  }
}

}  // namespace
}  // namespace zul::toolkit
