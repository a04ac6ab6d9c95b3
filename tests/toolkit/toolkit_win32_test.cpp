// The toolkit's Windows side in-process under Wine: built-in pictures from
// resources, image decoding, the GDI+ surface against the memory surface,
// Chinese text with the font fallback, the host window's messages and the
// accessible object.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include "platform/win32/com.h"
#include "platform/win32/wide.h"
#include "toolkit/button.h"
#include "toolkit/caption_button.h"
#include "toolkit/check_box.h"
#include "toolkit/host.h"
#include "toolkit/label.h"
#include "toolkit/memory_surface.h"
#include "toolkit/progress_bar.h"
#include "toolkit/win32/accessible.h"
#include "toolkit/win32/gdiplus_surface.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/image_loader.h"
#include "toolkit/win32/toolkit_start.h"
#include "toolkit/win32/top_window.h"

namespace zul::toolkit::win32 {
namespace {

Toolkit& toolkit() {
  static std::unique_ptr<Toolkit> t = ToolkitStart(GetModuleHandleW(nullptr));
  return *t;
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

TEST(ToolkitStart, LoadsTheBuiltInPicturesFromResources) {
  const BuiltinImages& images = toolkit().images();
  const struct {
    const char* name;
    const Image& image;
    int width, height;
  } cases[] = {
      {"caption buttons (stored without the PNG signature)", images.captionButtons, 729, 20},
      {"check boxes", images.checkBoxes, 68, 17},
      {"message-box strip", images.messageBoxStrip, 2, 160},
      {"message-box icons", images.messageBoxIcons, 200, 40},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.image.width(), c.width) << c.name;
    EXPECT_EQ(c.image.height(), c.height) << c.name;
  }
  // The checked cell is filled; the unchecked one is light.
  EXPECT_TRUE(isDark(Colour(unpremultiply(images.checkBoxes.frames[0].pixel(34 + 8, 3)))));
  EXPECT_FALSE(isDark(Colour(unpremultiply(images.checkBoxes.frames[0].pixel(8, 8)))));
}

TEST(LoadImageFromBytes, DecodesFramesWithTheirDelays) {
  // A 1 × 1 GIF of two frames (red for 100 ms, blue for 250 ms).
  const Bytes gif(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff"
      "\x21\xf9\x04\x00\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00"
      "\x21\xf9\x04\x00\x19\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00\x3b",
      64);
  const Image image = LoadImageFromBytes(gif);
  ASSERT_EQ(image.frames.size(), 2u);
  EXPECT_EQ(image.delaysMs, (std::vector<uint32_t>{100, 250}));
  EXPECT_EQ(image.frames[0].pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(image.frames[1].pixel(0, 0), 0xFF0000FFu);
  EXPECT_TRUE(LoadImageFromBytes("").empty());
  EXPECT_TRUE(LoadImageFromBytes("not a picture").empty());
  EXPECT_EQ(AverageColour(image), 0x000000FFu) << "red as a Windows colour value";
}

// Operations whose pixels the GDI+ surface must draw exactly as the memory
// surface does: the toolkit's layout rules rely on them.
TEST(GdiplusSurface, WholePixelShapesAndImagesMatchTheMemorySurface) {
  Bitmap picture(3, 2);
  for (int i = 0; i < 6; ++i) picture.data()[i] = 0xFF000000u | static_cast<uint32_t>(0x10 * (i + 1));
  const Colour ink(0xFF204080u);
  const struct {
    const char* what;
    std::function<void(Surface&)> draw;
  } cases[] = {
      {"fill", [&](Surface& s) { s.fillRect({2, 3, 7, 5}, ink); }},
      {"outline", [&](Surface& s) { s.outlineRect({1, 1, 10, 8}, ink); }},
      {"horizontal line", [&](Surface& s) { s.line({2, 4}, {9, 4}, ink); }},
      {"vertical line", [&](Surface& s) { s.line({5, 1}, {5, 9}, ink); }},
      {"image 1:1", [&](Surface& s) { s.drawImage(picture.view(), {4, 4, 3, 2}, picture.bounds()); }},
      {"mirrored image", [&](Surface& s) { s.drawImage(picture.view(), {4, 4, 3, 2}, {3, 2, -3, -2}); }},
      {"clipped fill",
       [&](Surface& s) {
         ClipScope clip(s, {3, 3, 4, 4});
         s.fillRect({0, 0, 12, 10}, ink);
       }},
      {"clear", [&](Surface& s) { s.clear(ink); }},
  };
  for (const auto& c : cases) {
    Bitmap viaGdiplus(12, 10), viaMemory(12, 10);
    {
      GdiplusSurface g(viaGdiplus.view(), toolkit().fonts());
      ASSERT_TRUE(g.ok());
      c.draw(g);
    }
    MemorySurface m(viaMemory.view());
    c.draw(m);
    int differing = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 12; ++x) differing += viaGdiplus.pixel(x, y) != viaMemory.pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << c.what;
  }
}

TEST(GdiplusSurface, DrawingShowsInThePixelsAtOnce) {
  Bitmap pixels(8, 8);
  GdiplusSurface gdiplus(pixels.view(), toolkit().fonts());
  Surface& s = gdiplus;
  s.fillRect({0, 0, 4, 4}, Colour(0xFF102030u));
  EXPECT_EQ(pixels.pixel(1, 1), 0xFF102030u);
  Bitmap strip(1, 4);
  for (int i = 0; i < 4; ++i) strip.data()[i] = 0xFF405060u;
  s.drawImage(strip.view(), {4, 4, 4, 4}, strip.bounds());
  EXPECT_EQ(pixels.pixel(5, 5), 0xFF405060u);
  {
    ClipScope clip(s, {0, 4, 4, 4});
    s.fillRect({0, 0, 8, 8}, Colour(0xFF708090u));
  }
  EXPECT_EQ(pixels.pixel(1, 5), 0xFF708090u);
  EXPECT_EQ(pixels.pixel(1, 1), 0xFF102030u);
}

// Glyph pixels of one character drawn in `family` at 16 pixels.
Bitmap glyph(const char* gbk, const char* family) {
  Bitmap b(24, 24);
  GdiplusSurface s(b.view(), toolkit().fonts());
  TextFormat f;
  f.wrapping = Wrapping::kSingleLine;
  s.drawText(gbk, {0, 0, 24, 24}, Font{family, 16}, Colour(0xFF000000u), f);
  return b;
}

TEST(Fonts, ChineseTextIsDrawnInEveryFamilyNotAsBoxes) {
  // Families Wine lacks or that lack Chinese glyphs, and the default.
  for (const char* family : {"", "\xBA\xDA\xCC\xE5" /* 黑体 */, "Arial", "Tahoma", "No Such Family"}) {
    const Bitmap zhong = glyph("\xD6\xD0", family);  // 中
    const Bitmap wen = glyph("\xCE\xC4", family);    // 文
    int inked = 0, differing = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        inked += zhong.pixel(x, y) != 0;
        differing += zhong.pixel(x, y) != wen.pixel(x, y);
      }
    }
    EXPECT_GT(inked, 20) << family;
    // A missing glyph draws the same box for every character.
    EXPECT_GT(differing, 20) << family;
  }
  EXPECT_FALSE(toolkit().fonts().familyFor(Font{"Arial", 12}, true).empty());
}

TEST(GdiplusSurface, AnEmptyLineTakesALinesHeight) {
  Bitmap scratch(1, 1);
  GdiplusSurface s(scratch.view(), toolkit().fonts());
  TextFormat format;
  const int one = s.measureText("a", Font{}, 300, format).height;
  const int two = s.measureText("a\r\nb", Font{}, 300, format).height;
  // Paragraphs apart: the blank line between them shows.
  EXPECT_GE(s.measureText("a\r\n\r\nb", Font{}, 300, format).height, two + one - 1);
  EXPECT_GE(s.measureText("\r\nb", Font{}, 300, format).height, two - 1);
}

// A 300 × 200 host window with a Next button, a check box and a progress bar.
struct Window {
  Window() {
    TopWindowOptions o;
    o.title = "\xB2\xE2\xCA\xD4";  // 测试
    o.width = 300;
    o.height = 200;
    DWORD t0 = GetTickCount();
    window = CreateTopWindow(toolkit().instance(), o);
    printf("create %lu\n", GetTickCount() - t0);
    AttachOptions a;
    a.backgroundColour = 0x00F0F0F0;
    a.styleBits = kCaptionTitle | kCaptionClose;
    t0 = GetTickCount();
    hw = AttachHost(toolkit(), window, a);
    printf("attach %lu\n", GetTickCount() - t0);
    Host& host = hw->host();
    next = &host.create<Button>(nullptr, Rect{20, 50, 90, 26}, "\xCF\xC2\xD2\xBB\xB2\xBD(&N)");  // 下一步(&N)
    next->bind(EventCode::kClick, [this](const EventArgs&) { ++clicks; });
    box = &host.create<CheckBox>(nullptr, Rect{20, 90, 150, 25}, "Option", Checked::kYes);
    bar = &host.create<ProgressBar>(nullptr, Rect{20, 130, 200, 16});
    bar->setPosition(50);
    pump();
  }
  ~Window() {
    DWORD t0 = GetTickCount();
    if (IsWindow(window)) DestroyWindow(window);
    pump();
    printf("destroy %lu\n", GetTickCount() - t0);
  }
  HWND window = nullptr;
  HostWindow* hw = nullptr;
  Button* next = nullptr;
  CheckBox* box = nullptr;
  ProgressBar* bar = nullptr;
  int clicks = 0;
};

TEST(HostWindow, AttachesOnceAndRefusesWindowsThatAreGone) {
  Window w;
  ASSERT_NE(w.hw, nullptr);
  EXPECT_EQ(HostWindow::of(w.window), w.hw);
  EXPECT_EQ(GetPropW(w.window, kHostProperty), w.hw);
  EXPECT_EQ(AttachHost(toolkit(), w.window, {}), nullptr) << "a second host";
  ASSERT_EQ(w.hw->captionBar().buttons.size(), 1u);
  RECT client{};
  GetClientRect(w.window, &client);
  EXPECT_EQ(w.hw->captionBar().buttons[0]->rect().right(), client.right - 12);
  DestroyWindow(w.window);
  EXPECT_EQ(GetPropW(w.window, kHostProperty), nullptr);
  EXPECT_EQ(AttachHost(toolkit(), w.window, {}), nullptr) << "a destroyed window";
}

TEST(HostWindow, AltMnemonicClicksAndAHookCanRefuseToClose) {
  Window w;
  SendMessageW(w.window, WM_SYSCHAR, L'n', 0);
  EXPECT_EQ(w.clicks, 1);
  int closes = 0;
  w.hw->setMessageHook([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message != WM_CLOSE) return HostWindow::kPassOn;
    ++closes;
    return 0;
  });
  SendMessageW(w.window, WM_CLOSE, 0, 0);
  pump();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(IsWindow(w.window));
  EXPECT_TRUE(IsWindowVisible(w.window));
  w.hw->setMessageHook(nullptr);
  SendMessageW(w.window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w.window));
}

TEST(HostWindow, TheCaptionTitleContrastsWithWhatTheDrawCallbackPaints) {
  Window w;
  Label* title = w.hw->captionBar().title;
  ASSERT_NE(title, nullptr);
  // Whether the title's glyphs are white: strongly inked light pixels (the
  // glow around them is faint).
  auto whiteInk = [&] {
    int white = 0;
    const Bitmap& b = title->bitmap();
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        const uint32_t p = unpremultiply(b.pixel(x, y));
        white += (p >> 24) > 150 && (p & 0xFF) > 0xC0;
      }
    }
    return white > 20;
  };
  EXPECT_FALSE(whiteInk());
  w.hw->host().setDrawCallback([](Surface& s, Size size) { s.fillRect({0, 0, size.width, 40}, Colour(0xFF203040u)); });
  EXPECT_TRUE(whiteInk());
}

TEST(Accessibility, ChildrenAreTheShownControlsWithRoleNameStateAndLocation) {
  Window w;
  zul::win32::ComPtr<IAccessible> acc;
  acc.reset(createClientAccessible(w.window));
  ASSERT_TRUE(acc);
  long count = 0;
  ASSERT_EQ(acc->get_accChildCount(&count), S_OK);
  const long expected = static_cast<long>(w.hw->host().shownControls().size());
  EXPECT_EQ(count, expected);
  // Find each control by name and check what a screen reader reads.
  struct Found {
    long id = 0;
    LONG role = 0, state = 0;
    std::wstring value, action;
    long left = 0, top = 0, width = 0, height = 0;
  };
  auto find = [&](const std::wstring& name) {
    Found f;
    for (long id = 1; id <= count; ++id) {
      VARIANT child;
      child.vt = VT_I4;
      child.lVal = id;
      BSTR got = nullptr;
      acc->get_accName(child, &got);
      const std::wstring n = got ? got : L"";
      SysFreeString(got);
      if (n != name) continue;
      f.id = id;
      VARIANT v;
      acc->get_accRole(child, &v);
      f.role = v.lVal;
      acc->get_accState(child, &v);
      f.state = v.lVal;
      BSTR s = nullptr;
      if (acc->get_accValue(child, &s) == S_OK) f.value = s;
      SysFreeString(s);
      s = nullptr;
      if (acc->get_accDefaultAction(child, &s) == S_OK) f.action = s;
      SysFreeString(s);
      acc->accLocation(&f.left, &f.top, &f.width, &f.height, child);
    }
    return f;
  };
  const Found next = find(L"\x4E0B\x4E00\x6B65(N)");  // 下一步(N): the "&" dropped
  ASSERT_NE(next.id, 0);
  EXPECT_EQ(next.role, ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_TRUE(next.state & STATE_SYSTEM_FOCUSABLE);
  EXPECT_EQ(next.action, L"\x6309\x4E0B");  // 按下
  POINT corner{20, 50};
  ClientToScreen(w.window, &corner);
  EXPECT_EQ(next.left, corner.x);
  EXPECT_EQ(next.top, corner.y);
  EXPECT_EQ(next.width, 90);
  EXPECT_EQ(next.height, 26);

  const Found option = find(L"Option");
  EXPECT_EQ(option.role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_TRUE(option.state & STATE_SYSTEM_CHECKED);
  w.box->setDisabled(true);
  EXPECT_TRUE(find(L"Option").state & STATE_SYSTEM_UNAVAILABLE);

  const Found title = find(L"\x6D4B\x8BD5");  // 测试, the caption's title label
  EXPECT_EQ(title.role, ROLE_SYSTEM_STATICTEXT);
  const Found close = find(L"\x5173\x95ED");  // 关闭
  EXPECT_EQ(close.role, ROLE_SYSTEM_PUSHBUTTON);

  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  acc->get_accRole(self, &role);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);

  VARIANT child;
  child.vt = VT_I4;
  child.lVal = next.id;
  EXPECT_EQ(acc->accDoDefaultAction(child), S_OK);
  pump();
  EXPECT_EQ(w.clicks, 1);
}

TEST(Accessibility, AccessibleObjectFromWindowAnswersThroughTheWindow) {
  Window w;
  HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
  ASSERT_NE(oleacc, nullptr);
  auto fromWindow = reinterpret_cast<decltype(&AccessibleObjectFromWindow)>(
      reinterpret_cast<void*>(GetProcAddress(oleacc, "AccessibleObjectFromWindow")));
  ASSERT_NE(fromWindow, nullptr);
  zul::win32::ComPtr<IAccessible> acc;
  ASSERT_EQ(fromWindow(w.window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible), acc.putVoid()), S_OK);
  long count = 0;
  EXPECT_EQ(acc->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, static_cast<long>(w.hw->host().shownControls().size()));
}

}  // namespace
}  // namespace zul::toolkit::win32
