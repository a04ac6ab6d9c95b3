// The control kinds: progress fill, button faces and states, check boxes,
// labels (contrast, effects), pictures, frames and the caption bar.
#include <gtest/gtest.h>

#include "toolkit/border.h"
#include "toolkit/button.h"
#include "toolkit/caption_bar.h"
#include "toolkit/caption_button.h"
#include "toolkit/check_box.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/memory_surface.h"
#include "toolkit/picture.h"
#include "toolkit/progress_bar.h"
#include "toolkit/test_support.h"

namespace zul::toolkit {
namespace {

using testing::HostFixture;
using testing::Solid;

// A picture w × h whose pixel (x, y) is opaque with blue = 1 + x + w·y.
Image numbered(int w, int h) {
  // The index i = x + w·y runs row by row, and each pixel holds 1 + i under an opaque top byte, so
  // in a 4 × 4 picture pixel (1, 1) holds 6. Wider pictures give numbers above 255, which is why
  // the tests compare through a mask.
  Image image;
  image.frames.emplace_back(w, h);
  for (int i = 0; i < w * h; ++i) image.frames[0].data()[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
  return image;
}

// Built-in images whose cells are numbered pictures, so a test can tell
// which cell was drawn.
BuiltinImages numberedImages() {
  // A cell's top-left pixel holds 1 + its x, so reading it back names the cell: the 68 × 17 check
  // box strip gives 1, 18, 35 or 52 for its four 17-pixel cells at x 0, 17, 34 and 51.
  BuiltinImages images;
  images.checkBoxes = numbered(68, 17);
  images.captionButtons = numbered(729, 20);
  return images;
}

// Bitmaps hold premultiplied pixels, so unpremultiplying first makes the darkness test judge the
// colour rather than the colour scaled by its alpha.
bool darkPixel(uint32_t premultipliedPixel) { return isDark(Colour(unpremultiply(premultipliedPixel))); }

TEST(ProgressBar, FillsToTheNearestPixel) {
  const struct {
    int minimum, maximum, position, inner, filled;
  } cases[] = {
      {0, 100, 50, 451, 226},  // 225.5 rounds up
      {0, 100, 0, 451, 0},     {0, 100, 100, 451, 451}, {0, 100, 150, 451, 451},
      {0, 100, -5, 451, 0},    {10, 10, 10, 451, 0},    {-50, 50, 0, 451, 226},
      {0, 3, 1, 10, 3},        {0, 3, 2, 10, 7},        // 3.33 and 6.67
  };
  // Each case expects round((position − minimum) / (maximum − minimum) · inner), held to 0..inner:
  // 150 and −5 are clamped, the empty range 10..10 fills nothing, and −50..50 at 0 gives 225.5,
  // which rounds up just like 0..100 at 50.
  for (const auto& c : cases) {
    HostFixture f;
    ProgressBarOptions o;
    o.minimum = c.minimum;
    o.maximum = c.maximum;
    o.position = c.position;
    // The bar is inner + 4 wide, which matches the inner length the case passes to filledLength.
    auto& bar = f.host.create<ProgressBar>(nullptr, Rect{0, 0, c.inner + 4, 16}, o);
    EXPECT_EQ(bar.filledLength(c.inner), c.filled) << c.minimum << ".." << c.maximum << " at " << c.position;
  }
  // The drawn boundary of a 455-pixel bar (451 inner) at 50 %.
  HostLook look = HostFixture::whiteLook();
  look.buttonFaceStyle = 0;
  HostFixture f({500, 40}, look);
  ProgressBarOptions o;
  o.position = 50;
  auto& bar = f.host.create<ProgressBar>(nullptr, Rect{0, 0, 455, 16}, o);
  const Bitmap& b = bar.bitmap();
  // Filled columns start 2 pixels in, so 226 of them cover x 2..227. That puts x 227 and x 228 on
  // either side of the boundary, and x 228 matches x 402, deep in the unfilled well.
  EXPECT_NE(b.pixel(2 + 225, 8), b.pixel(2 + 226, 8)) << "the last filled column";
  EXPECT_EQ(b.pixel(2 + 226, 8), b.pixel(2 + 400, 8)) << "the first empty column shows the well";
}

TEST(Button, StatesFadeOnHoverAndShowPressesAtOnce) {
  HostFixture f;
  auto& button = f.host.create<Button>(nullptr, Rect{10, 10, 60, 24}, "OK");
  // The fade runs on a timer whose id is the button's address plus one, which keeps it apart from
  // the control's own timer id (its bare address, as ownTimerId gives it).
  const uintptr_t fade = reinterpret_cast<uintptr_t>(&button) + 1;
  EXPECT_EQ(button.transitionIntervalMs(), 60u);
  // Moving inside the button makes it hot and starts a four-step fade at 60 ms a step. Four ticks
  // finish it, reset the step count and stop the timer.
  f.move(20, 20);
  EXPECT_EQ(button.state(), ButtonState::kHot);
  EXPECT_EQ(button.transitionSteps(), 4);
  ASSERT_EQ(f.port.timers().count(fade), 1u);
  EXPECT_EQ(f.port.timers().at(fade), 60u);
  for (int i = 0; i < 4; ++i) f.host.timer(fade);
  EXPECT_EQ(button.transitionSteps(), 0) << "set back when the fade finished";
  EXPECT_EQ(f.port.timers().count(fade), 0u);
  // A press skips the fade, shows the pressed state at once and moves focus to the button.
  // Releasing while the mouse is still over it returns the button to hot.
  f.press(20, 20);
  EXPECT_EQ(button.state(), ButtonState::kPressed);
  EXPECT_FALSE(button.inTransition()) << "a press shows at once";
  EXPECT_EQ(f.host.focused(), &button);
  f.release(20, 20);
  EXPECT_EQ(button.state(), ButtonState::kHot);
}

TEST(Button, PressedCaptionMovesOnePixelRightAndDown) {
  HostLook look = HostFixture::whiteLook();
  look.themeColour = Colour(0xFFFFFFFFu);  // a light face, so only the caption is dark
  HostFixture f({100, 50}, look);
  // The light theme colour leaves the caption as the only dark ink, so darkness alone tracks the
  // glyph block's corner as it moves from (25, 6) to (26, 7) on a press.
  auto& button = f.host.create<Button>(nullptr, Rect{0, 0, 60, 24}, "OK");
  // "OK" in the fake font: 12 × 15 centred in 58 × 22 from 1, 1 → glyph
  // blocks from column 25 and row 6.
  EXPECT_TRUE(darkPixel(button.bitmap().pixel(25, 6)));
  EXPECT_FALSE(darkPixel(button.bitmap().pixel(29, 16)));
  f.press(5, 5);
  EXPECT_FALSE(darkPixel(button.bitmap().pixel(25, 6)));
  EXPECT_TRUE(darkPixel(button.bitmap().pixel(26, 7)));
}

TEST(Button, FaceStyleZeroDrawsSquareCornersAndFocusGetsADashedRectangle) {
  // Style 0 gives square corners and style 7 rounded ones. The top-left corner matches the top
  // edge at x 5 only when it is square.
  for (int style : {0, 7}) {
    HostLook look = HostFixture::whiteLook();
    look.buttonFaceStyle = style;
    HostFixture f({100, 50}, look);
    auto& button = f.host.create<Button>(nullptr, Rect{0, 0, 60, 24}, "");
    // Square: the corner looks like the rest of the top edge; rounded: it is cut.
    EXPECT_EQ(button.bitmap().pixel(0, 0) == button.bitmap().pixel(5, 0), style == 0) << style;
    EXPECT_EQ(button.rounded(), style != 0);
  }
  // Two buttons in the focused state; only the host's focused one has the cue.
  HostFixture f;
  auto& focused = f.host.create<Button>(nullptr, Rect{0, 0, 60, 24}, "");
  auto& other = f.host.create<Button>(nullptr, Rect{0, 30, 60, 24}, "");
  // Both buttons end up in the focused state, but only `focused` holds the host's focus, because
  // `other` gets kFocusGained straight from deliver. So any difference between the two bitmaps
  // must be the focus cue.
  f.host.setFocus(&focused);
  other.deliver(EventCode::kFocusGained);
  ASSERT_EQ(other.state(), ButtonState::kFocused);
  // The cue covers x 2..57 and y 2..20 of the 60 × 24 button: 58 leaves 2 at the right, and 21
  // leaves 3 at the bottom.
  const Rect cue{2, 2, 56, 19};  // 2 in from the left, top and right, 3 from the bottom
  int differing = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 60; ++x) {
      if (focused.bitmap().pixel(x, y) == other.bitmap().pixel(x, y)) continue;
      ++differing;
      // A pixel lies on the cue when it is inside the rectangle but not inside its 1-pixel inset,
      // that is, on its one-pixel outline. More than 100 pixels must differ, which proves the cue
      // is drawn at all.
      const bool onCue = cue.contains(Point{x, y}) && !cue.inset(1).contains(Point{x, y});
      EXPECT_TRUE(onCue) << x << "," << y;
    }
  }
  EXPECT_GT(differing, 100);
  EXPECT_NE(focused.bitmap().pixel(2, 2), other.bitmap().pixel(2, 2));
}

TEST(CheckBox, ClicksToggleAndTheBoxShowsItsCell) {
  const BuiltinImages images = numberedImages();
  FakePort port({200, 60});
  HostLook look = HostFixture::whiteLook();
  // The host is built on the numbered images, so each check box cell it draws can be identified.
  Host host(port, &images, look);
  host.attached();
  auto& box = host.create<CheckBox>(nullptr, Rect{0, 0, 120, 25}, "Option");
  EXPECT_EQ(box.kind(), 10);
  // The 17 × 17 cell is centred in (4, 4, 20, 17): its top-left lands on 5, 4.
  auto cellShown = [&] { return box.bitmap().pixel(5, 4) & 0xFFFFFF; };
  EXPECT_EQ(cellShown(), 1u) << "unchecked: cell at x 0";
  // 512 is kMouseMove: hovering switches the unchecked box to its hot cell.
  host.mouseMessage(512, 0, {10, 10});
  EXPECT_EQ(cellShown(), 18u) << "unchecked, mouse over it: cell at x 17";
  // A left press (513) and release (514) toggle the box, and since the mouse stays over it, the
  // checked hot cell shows.
  host.mouseMessage(513, 1, {10, 10});
  host.mouseMessage(514, 0, {10, 10});
  EXPECT_TRUE(box.checked());
  EXPECT_EQ(cellShown(), 52u) << "checked, mouse over it: cell at x 51";
  host.mouseMessage(513, 1, {10, 10});
  host.mouseMessage(514, 0, {10, 10});
  EXPECT_FALSE(box.checked());
  box.setChecked(true);
  // Moving to (190, 50), outside the box, leaves it. Five ticks of the fade timer (address plus
  // one) let the change finish, and then the plain checked cell at x 34 shows.
  host.mouseMessage(512, 0, {190, 50});
  host.timer(reinterpret_cast<uintptr_t>(&box) + 1);
  for (int i = 0; i < 4; ++i) host.timer(reinterpret_cast<uintptr_t>(&box) + 1);
  EXPECT_EQ(cellShown(), 35u) << "checked: cell at x 34";
}

TEST(CheckBox, FocusCueHugsTheCaptionAndStopsShortOfTheRightEdge) {
  const struct {
    int width;
    Rect cue;  // expected dashed rectangle
  } cases[] = {
      {120, {22, 3, 39, 18}},  // "Option" = 36 × 15 at 24, 5
      {60, {22, 3, 36, 18}},   // would end 3 from the edge: cut to end 2 inside it
  };
  for (const auto& c : cases) {
    HostFixture f;
    auto& box = f.host.create<CheckBox>(nullptr, Rect{0, 0, c.width, 25}, "Option");
    f.host.setFocus(&box);
    Bitmap expected(c.width, 25);
    MemorySurface s(expected.view());
    // The expected dashed border is drawn on a blank bitmap, so its corner pixels can be compared
    // one for one with the box's.
    drawBorder(s, c.cue, kBorderDashed);
    // Compare the cue's corner pixels: present exactly where expected.
    for (Point p : {Point{c.cue.left, c.cue.top}, Point{c.cue.right() - 1, c.cue.bottom() - 1}}) {
      EXPECT_EQ(box.bitmap().pixel(p.x, p.y), expected.pixel(p.x, p.y)) << c.width << " at " << p.x << "," << p.y;
    }
    // The pixel just past the cue's right end on its top row must be transparent; at width 60 the
    // cue stops at x 57, two pixels inside the edge.
    EXPECT_EQ(box.bitmap().pixel(c.cue.right(), c.cue.top), 0u) << c.width;
  }
}

TEST(Label, AutoContrastAndEffects) {
  HostFixture f({200, 60});
  // The dark Solid covers only x 0..99, so the label at x 10 sits on it and the label at x 110
  // sits on the white background.
  f.host.create<Solid>(nullptr, Rect{0, 0, 100, 60}, Colour(0xFF101010u));
  LabelOptions contrast;
  contrast.autoContrast = AutoContrast::kOn;
  auto& overDark = f.host.create<Label>(nullptr, Rect{10, 10, 60, 20}, "AB", contrast);
  auto& overLight = f.host.create<Label>(nullptr, Rect{110, 10, 60, 20}, "AB", contrast);
  // "AB" single line, vertically centred: 12 × 15 at 0, 2; ink from row 4.
  EXPECT_EQ(overDark.bitmap().pixel(2, 8), 0xD2D2D2D2u) << "white, keeping alpha 210";
  EXPECT_EQ(overLight.bitmap().pixel(2, 8), 0xD2000000u) << "black, keeping alpha 210";

  LabelOptions shadow;
  shadow.effect = TextEffect::kShadow;
  shadow.effectColour = Colour(0xFFFF0000u);
  auto& shadowed = f.host.create<Label>(nullptr, Rect{110, 30, 60, 20}, "A", shadow);
  // Glyph block columns 1..4, rows 4..13; the shadow shows at column 5, row 14.
  EXPECT_EQ(shadowed.bitmap().pixel(5, 14), 0xFFFF0000u);
  // The default text colour gets a translucent white effect colour, while the near-white
  // 0xFAFFFFFF gets a translucent black one.
  EXPECT_EQ(defaultEffectColour(kDefaultTextColour), Colour(0x55FFFFFFu));
  EXPECT_EQ(defaultEffectColour(Colour(0xFAFFFFFFu)), Colour(0x4B000000u));
}

TEST(Label, AutoContrastFollowsADrawCallbackSetLater) {
  HostFixture f({200, 60});
  LabelOptions contrast;
  contrast.autoContrast = AutoContrast::kOn;
  auto& label = f.host.create<Label>(nullptr, Rect{10, 10, 60, 20}, "AB", contrast);
  EXPECT_EQ(label.bitmap().pixel(2, 8), 0xD2000000u) << "black over the white background";
  // Setting a draw callback repaints what lies behind the label. The label weighs its contrast
  // again against the callback's fill and turns white, and the window pixel at (80, 30) shows the
  // fill reached the port.
  f.host.setDrawCallback([](Surface& s, Size) { s.fillRect({0, 0, 100, 40}, Colour(0xFF203040u)); });
  EXPECT_EQ(label.bitmap().pixel(2, 8), 0xD2D2D2D2u) << "white over what the callback paints";
  EXPECT_EQ(f.port.pixel(80, 30), 0xFF203040u);
}

TEST(Label, WrappedTextStartsAtTheTopAndSingleLinesAreCentred) {
  HostFixture f;
  LabelOptions wrapped;
  wrapped.wrapping = Wrapping::kWords;
  auto& top = f.host.create<Label>(nullptr, Rect{0, 0, 60, 40}, "A", wrapped);
  auto& centred = f.host.create<Label>(nullptr, Rect{0, 50, 60, 40}, "A");
  // Word-wrapped text starts at row 0, so (2, 2) is inked. The single line is centred instead: (40
  // − 15) / 2 = 12, so row 2 stays empty and row 14 is inked.
  EXPECT_NE(top.bitmap().pixel(2, 2), 0u);
  EXPECT_EQ(centred.bitmap().pixel(2, 2), 0u);
  EXPECT_NE(centred.bitmap().pixel(2, 14), 0u);  // the line at 12..27
}

TEST(Picture, DrawingModesAndFrames) {
  HostFixture f;
  const struct {
    PictureMode mode;
    Point at;
    uint32_t blue;  // expected pixel number, 0 for transparent
  } cases[] = {
      {PictureMode::kUnscaled, {1, 1}, 1 + 1 + 4},
      {PictureMode::kUnscaled, {5, 5}, 0},
      {PictureMode::kCentred, {2, 2}, 1},       // 4 × 4 centred in 8 × 8
      {PictureMode::kStretched, {7, 7}, 16},
      {PictureMode::kNineGrid, {0, 0}, 1},
      {PictureMode::kNineGrid, {4, 0}, 3},      // the top edge's two middle pixels stretched
  };
  for (const auto& c : cases) {
    PictureOptions o;
    o.mode = c.mode;
    o.margins = {1, 1, 1, 1};
    // Each case draws pixels 1..16 into an 8 × 8 picture. Unscaled, (5, 5) lies past the image.
    // Stretched doubles it, so (7, 7) is image (3, 3) = 16. Nine-grid spreads the top edge's
    // middle pixels 2 and 3 over x 1..6, so x 4 shows 3.
    auto& p = f.host.create<Picture>(nullptr, Rect{0, 0, 8, 8}, numbered(4, 4), o);
    EXPECT_EQ(p.bitmap().pixel(c.at.x, c.at.y) & 0xFFFF, c.blue) << static_cast<int>(c.mode);
  }
  Image animation;
  animation.frames = {numbered(2, 2).frames[0], numbered(2, 2).frames[0]};
  // Only the second frame's first pixel is green, so that pixel shows which frame is drawn.
  animation.frames[1].data()[0] = 0xFF00FF00u;
  animation.delaysMs = {100, 250};
  auto& anim = f.host.create<Picture>(nullptr, Rect{0, 0, 2, 2}, animation);
  // The animation runs on the control's own timer id, its address. The interval follows the frame
  // being shown: 100 ms first, 250 after one tick, and a second tick wraps back to frame 0.
  const auto id = reinterpret_cast<uintptr_t>(&anim);
  ASSERT_EQ(f.port.timers().count(id), 1u);
  EXPECT_EQ(f.port.timers().at(id), 100u);
  f.host.timer(id);
  EXPECT_EQ(anim.frameIndex(), 1u);
  EXPECT_EQ(f.port.timers().at(id), 250u);
  EXPECT_EQ(anim.bitmap().pixel(0, 0), 0xFF00FF00u);
  f.host.timer(id);
  EXPECT_EQ(anim.frameIndex(), 0u);
}

TEST(Frame, CaptionSitsInAGapOfTheTopEdge) {
  HostFixture f;
  auto& plain = f.host.create<Frame>(nullptr, Rect{0, 0, 100, 40}, "");
  auto& captioned = f.host.create<Frame>(nullptr, Rect{0, 50, 100, 40}, "Box");
  // Without a caption the outline runs around the whole rectangle, so row 0 carries the border
  // colour.
  EXPECT_EQ(plain.bitmap().pixel(50, 0), kDefaultFrameColour.premultiplied());
  // Caption line 15 high: the edge runs along row 7, with the caption
  // (18 wide from x 12) and 3 pixels either side left open.
  EXPECT_EQ(captioned.bitmap().pixel(5, 7), kDefaultFrameColour.premultiplied());
  // In Frame::paint, gapLeft = 12 − 3 = 9 ends the left stretch at x 8, and gapRight = 12 + 18 + 3
  // = 33 starts the next one. So x 10 is open and x 33 is drawn.
  EXPECT_EQ(captioned.bitmap().pixel(10, 7), 0u);
  EXPECT_EQ(captioned.bitmap().pixel(33, 7), kDefaultFrameColour.premultiplied());
  EXPECT_EQ(captioned.accessibleRole(), AccessibleRole::kGrouping);
}

TEST(CaptionBar, StyleBits23AndItsButtons) {
  const BuiltinImages images = numberedImages();
  FakePort port({528, 382});
  HostLook look = HostFixture::whiteLook();
  look.styleBits = 23;  // icon, title, close, minimise
  Host host(port, &images, look);
  host.attached();
  // The bar holds pointers to its controls, so the rectangles read after host.resized() are the
  // live ones.
  const CaptionBar bar = buildCaptionBar(host, "Setup", numbered(16, 16));
  ASSERT_TRUE(bar.icon && bar.title);
  ASSERT_EQ(bar.buttons.size(), 2u);
  EXPECT_EQ(bar.icon->rect(), (Rect{11, 11, 16, 16}));
  EXPECT_EQ(bar.buttons[0]->kind(), CaptionButtonKind::kClose);
  // The close button is 39 × 19 at y 7, and its right edge is 12 pixels in from the 528-pixel
  // client's right edge.
  EXPECT_EQ(bar.buttons[0]->rect(), (Rect{528 - 12 - 39, 7, 39, 19}));
  EXPECT_EQ(bar.buttons[1]->kind(), CaptionButtonKind::kMinimise);
  EXPECT_EQ(bar.buttons[1]->rect().right(), bar.buttons[0]->left()) << "directly left of the close button";
  EXPECT_EQ(bar.title->top(), 9);
  EXPECT_EQ(bar.title->height(), 18);
  EXPECT_EQ(bar.title->rect().right(), bar.buttons[1]->left() - 4);
  // Cells: close normal at x 0; minimise hot at 120 + 2·87 + 29.
  EXPECT_EQ(bar.buttons[0]->bitmap().pixel(0, 0) & 0xFFFF, 1u);
  host.mouseMessage(512, 0, {bar.buttons[1]->left() + 1, 10});
  EXPECT_EQ(bar.buttons[1]->bitmap().pixel(0, 0) & 0xFFFF, 1u + 120 + 174 + 29);

  const Point close{bar.buttons[0]->left() + 5, 12};
  // Each press and release pair reaches the port as a window command, and the commands are
  // recorded in click order.
  host.mouseMessage(513, 1, close);
  host.mouseMessage(514, 0, close);
  const Point minimise{bar.buttons[1]->left() + 5, 12};
  host.mouseMessage(513, 1, minimise);
  host.mouseMessage(514, 0, minimise);
  EXPECT_EQ(port.commands(), (std::vector<WindowCommand>{WindowCommand::kClose, WindowCommand::kMinimise}));

  port.resize({600, 400});
  // Once the port's image is remade at 600 × 400, host.resized() lays the buttons out again
  // against the new right edge.
  host.resized();
  EXPECT_EQ(bar.buttons[0]->rect().right(), 600 - 12) << "the buttons follow the right edge";
}

}  // namespace
}  // namespace zul::toolkit
