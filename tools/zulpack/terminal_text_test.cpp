/*
 * Checks printable against a table of inputs and expected outputs: plain UTF-8, escape sequences,
 * C0, DEL and C1 controls, bidirectional overrides and isolates, backslashes, invalid or truncated
 * UTF-8, and an embedded NUL.
 */
#include "terminal_text.h"

#include <gtest/gtest.h>

namespace zul::pack {
namespace {

TEST(PrintableTest, EscapesWhatATerminalWouldActOn) {
  const struct {
    // Both fields are string_view, so the NUL case can keep its zero byte by giving an explicit
    // length of 4.
    std::string_view in, out;
  } cases[] = {
      {"plain/名字.txt", "plain/名字.txt"},
      {"\x1B[2J\x1B]0;title\x07x", "\\e[2J\\e]0;title\\x07x"},
      {"a\rb\nc\td", "a\\x0Db\\x0Ac\\x09d"},
      {"del\x7F", "del\\x7F"},
      {"c1 \xC2\x9B" "31m", "c1 \\u{009B}31m"},
      {"evil\xE2\x80\xAEtxt.exe", "evil\\u{202E}txt.exe"},
      {"isolate\xE2\x81\xA6", "isolate\\u{2066}"},
      {"back\\slash", "back\\\\slash"},
      {"bad \xFF\xC0\x80 utf8", "bad \\xFF\\xC0\\x80 utf8"},
      {"cut \xE5\x90", "cut \\xE5\\x90"},
      {std::string_view("nul\0", 4), "nul\\x00"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zul::pack
