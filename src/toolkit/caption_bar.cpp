/*
 * Creates the caption bar's icon, title and caption buttons as top-level controls from the host's
 * style bits. It lays them out once, then installs a layout hook that lays them out again and
 * redraws the buttons on every client-size change. The hook keeps its own copy of the control
 * pointers, so the returned CaptionBar is only the caller's view of them.
 */
#include "toolkit/caption_bar.h"

#include <algorithm>

#include "toolkit/caption_button.h"
#include "toolkit/host.h"
#include "toolkit/label.h"
#include "toolkit/picture.h"

namespace zul::toolkit {
namespace {

constexpr int kRightMargin = 12;
constexpr int kButtonTop = 7, kButtonHeight = 19;
constexpr int kCloseWidth = 39, kButtonWidth = 28;
constexpr int kTitleTop = 9, kTitleHeight = 18;
constexpr int kIconLeft = 11, kIconSize = 16;

struct Layout {
  CaptionBar bar;
  // Controls the program has destroyed since are left alone.
  void apply(Host& host, Size client) const {
    // Buttons are placed right to left in table order. For a 400-wide client, close spans 349–388,
    // zoom 321–349 and minimise 293–321. The icon is never moved here.
    int right = client.width - kRightMargin;
    for (CaptionButton* b : bar.buttons) {
      if (!host.alive(b)) continue;
      const int w = b->width();
      b->setRect({right - w, kButtonTop, w, kButtonHeight});
      right -= w;
    }
    if (bar.title && host.alive(bar.title)) {
      const int left = bar.title->left();
      // The title keeps its left edge (32 with an icon, 11 without) and ends 4 pixels before the
      // leftmost button, never narrower than 0.
      bar.title->setRect({left, kTitleTop, std::max(0, right - 4 - left), kTitleHeight});
    }
  }
};

}  // namespace

CaptionBar buildCaptionBar(Host& host, const Text& title, Image smallIcon) {
  const uint32_t bits = host.look().styleBits;
  Layout layout;
  CaptionBar& bar = layout.bar;
  if (bits & kCaptionIcon) {
    PictureOptions o;
    o.mode = PictureMode::kStretched;
    bar.icon = &host.create<Picture>(nullptr, Rect{kIconLeft, kIconLeft, kIconSize, kIconSize}, std::move(smallIcon), o);
  }
  if (bits & kCaptionTitle) {
    LabelOptions o;
    o.textColour = Colour::fromArgb(250, 255, 255, 255);
    o.autoContrast = AutoContrast::kOn;
    o.trimming = Trimming::kEllipsisCharacter;
    o.effect = TextEffect::kGlow;
    const int left = bar.icon ? kIconLeft + kIconSize + 5 : kIconLeft;
    bar.title = &host.create<Label>(nullptr, Rect{left, kTitleTop, 0, kTitleHeight}, title, o);
  }
  // There is no restore entry, because the zoom button shows itself as restore while the window is
  // zoomed.
  static constexpr struct {
    uint32_t bit;
    CaptionButtonKind kind;
  } kButtons[] = {
      {kCaptionClose, CaptionButtonKind::kClose},     {kCaptionZoom, CaptionButtonKind::kZoom},
      {kCaptionMinimise, CaptionButtonKind::kMinimise}, {kCaptionExtra1, CaptionButtonKind::kExtra1},
      {kCaptionExtra2, CaptionButtonKind::kExtra2},   {kCaptionExtra3, CaptionButtonKind::kExtra3},
      {kCaptionExtra4, CaptionButtonKind::kExtra4},
  };
  for (const auto& b : kButtons) {
    if (!(bits & b.bit)) continue;
    const int w = b.kind == CaptionButtonKind::kClose ? kCloseWidth : kButtonWidth;
    bar.buttons.push_back(&host.create<CaptionButton>(nullptr, Rect{0, kButtonTop, w, kButtonHeight}, b.kind));
  }
  layout.apply(host, host.clientSize());
  // The hook copies the layout and captures host by reference, so the host must outlive the hook.
  host.setLayoutHook([layout, &host](Size client) {
    layout.apply(host, client);
    for (CaptionButton* b : layout.bar.buttons) {
      if (host.alive(b)) b->redraw();  // zoom and restore swap
    }
  });
  return bar;
}

}  // namespace zul::toolkit
