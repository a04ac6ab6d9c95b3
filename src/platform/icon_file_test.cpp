#include "platform/icon_file.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// An icon file with images of the given widths; image i is `i + 1` bytes of
// 'a' + i.
Bytes iconFile(const std::vector<int>& widths) {
  Bytes out("\0\0\1\0", 4);
  out += static_cast<char>(widths.size());
  out += '\0';
  Bytes images;
  for (size_t i = 0; i < widths.size(); ++i) {
    const uint32_t size = static_cast<uint32_t>(i + 1);
    const uint32_t at = static_cast<uint32_t>(6 + 16 * widths.size() + images.size());
    out += Bytes{static_cast<char>(widths[i]), static_cast<char>(widths[i]), 0, 0, 1, 0, 32, 0};
    for (uint32_t v : {size, at}) {
      for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k));
    }
    images += Bytes(size, static_cast<char>('a' + i));
  }
  return out + images;
}

TEST(IconFile, ReadsEntriesAndPicksTheClosestLargerImage) {
  const Bytes file = iconFile({16, 48, 0, 24});
  IconDirectory icons;
  ASSERT_TRUE(readIconFile(file, &icons));
  ASSERT_EQ(icons.entries.size(), 4u);
  EXPECT_EQ(icons.entries[1].image, "bb");
  EXPECT_EQ(icons.entries[2].width(), 256);
  EXPECT_EQ(closestIcon(icons, 32)->image, "bb");
  EXPECT_EQ(closestIcon(icons, 16)->image, "a");
  EXPECT_EQ(closestIcon(IconDirectory{}, 32), nullptr);
}

// The group resource names ids in place of offsets; turning it back into a
// file gives the same bytes.
TEST(IconFile, GroupAndFileConvertBothWays) {
  const Bytes file = iconFile({16, 32});
  IconDirectory icons;
  ASSERT_TRUE(readIconFile(file, &icons));
  icons.entries[0].id = 7;
  icons.entries[1].id = 9;
  const Bytes group = iconGroupBytes(icons);
  EXPECT_EQ(group.size(), 6u + 2 * 14);
  IconDirectory fromGroup;
  ASSERT_TRUE(readIconGroup(group, &fromGroup));
  ASSERT_EQ(fromGroup.entries.size(), 2u);
  EXPECT_EQ(fromGroup.entries[1].id, 9);
  EXPECT_TRUE(fromGroup.entries[1].image.empty());
  fromGroup.entries[0].image = "a";
  fromGroup.entries[1].image = "bb";
  EXPECT_EQ(iconFileBytes(fromGroup), file);
}

// Damaged files come back as false before any entry or image is read.
TEST(IconFile, RefusesWhatLiesOutsideTheBytes) {
  const Bytes good = iconFile({16, 32});
  Bytes manyEntries = good;
  manyEntries[4] = 9;
  Bytes offsetPastEnd = good;
  offsetPastEnd[6 + 16 + 12] = static_cast<char>(0xF0);
  Bytes sizeWraps = good;
  sizeWraps.replace(6 + 8, 8, Bytes("\x10\0\0\0\xF8\xFF\xFF\xFF", 8));
  const Bytes cases[] = {"", Bytes("\0\0\1\0", 4), good.substr(0, 6 + 16), good.substr(0, good.size() - 1),
                         manyEntries, offsetPastEnd, sizeWraps};
  for (const Bytes& bad : cases) {
    IconDirectory icons;
    icons.head = "kept";
    EXPECT_FALSE(readIconFile(bad, &icons)) << testing::PrintToString(bad);
    EXPECT_EQ(icons.head, "kept");
  }
  IconDirectory icons;
  EXPECT_FALSE(readIconGroup(Bytes("\0\0\1\0\2\0", 6) + Bytes(27, 'x'), &icons));
}

}  // namespace
}  // namespace zul
