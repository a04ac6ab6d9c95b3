/*
 * Paints the push button. A derived class may take over the whole face through paintFace.
 * Otherwise the standard face is drawn from the faceColours row for the current state and the
 * host's theme colour, followed by the caption with its optional image and then the focus cue. The
 * state itself comes from ButtonBase.
 */
#include "toolkit/button.h"

#include "toolkit/border.h"
#include "toolkit/host.h"

namespace zul::toolkit {
namespace {

Colour black(uint8_t a) { return Colour::fromArgb(a, 0, 0, 0); }
Colour white(uint8_t a) { return Colour::fromArgb(a, 255, 255, 255); }
Colour grey236(uint8_t a) { return Colour::fromArgb(a, 0xEC, 0xEC, 0xEC); }

}  // namespace

// Theme alphas per row: hot grades from 21 to 153 top to bottom, and pressed reverses this to 153
// to 21 so the face looks sunk. Focused starts at 51 and normal starts fully transparent. Any
// unlisted state uses the normal row.
FaceColours faceColours(ButtonState state, Colour theme) {
  auto t = [&](uint8_t a) { return theme.withAlpha(a); };
  switch (state) {
    case ButtonState::kHot:
      return {grey236(204), t(21), t(153), black(70), white(51), black(30)};
    case ButtonState::kPressed:
      return {grey236(204), t(153), t(21), black(70), white(51), black(10)};
    case ButtonState::kFocused:
      return {grey236(204), t(51), t(153), black(80), white(61), black(25)};
    case ButtonState::kNormal:
    default:
      return {grey236(204), t(0), t(102), black(80), white(51), black(25)};
  }
}

Button::Button(Host& host, const Rect& rect, const Text& caption, ButtonOptions options)
    : ButtonBase(host, rect, caption, std::move(options)) {}

void Button::paint(Surface& s) {
  if (paintFace(s, state()) == FaceDrawn::kYes) return;
  paintStandardFace(s, state());
  paintContent(s, state());
  // The cue sits 2 pixels inside the face's edges; the face is height() - 1 tall, so the cue's
  // bottom is at height() - 3.
  if (host().focused() == this) drawBorder(s, {2, 2, width() - 4, height() - 5}, kBorderDashed);
}

void Button::paintStandardFace(Surface& s, ButtonState state) {
  const FaceColours c = faceColours(state, host().themeColour());
  // The face stops one row short of the bottom, and that row holds the bottom line drawn last,
  // from x 1 to width() - 2.
  const Rect face{0, 0, width(), height() - 1};
  if (rounded()) {
    {
      // The inner block ends this ClipScope before the outlines are drawn, so only the fill and
      // gradient are clipped by it.
      ClipScope clip(s, face, 4);
      s.fillRoundRect(face, 3, c.fill);
      s.fillGradient(face, c.gradientTop, c.gradientBottom, GradientDirection::kTopToBottom);
    }
    s.outlineRoundRect(face, 3, c.outer);
    s.outlineRoundRect(face.inset(1), 3, c.inner);
  } else {
    s.fillRect(face, c.fill);
    s.fillGradient(face, c.gradientTop, c.gradientBottom, GradientDirection::kTopToBottom);
    s.outlineRect(face, c.outer);
    s.outlineRect(face.inset(1), c.inner);
  }
  s.line({1, height() - 1}, {width() - 2, height() - 1}, c.bottomLine);
}

void Button::paintContent(Surface& s, ButtonState state) {
  Rect area = localRect().inset(1);
  if (state == ButtonState::kPressed) area = area.translated(1, 1);
  const Image& image = options().image;
  const TextFormat format = captionFormat();
  if (image.empty()) {
    s.drawText(text(), area, options().font, captionColour(), format);
    return;
  }
  // Image and caption side by side, centred together.
  constexpr int kSpacing = 4;
  // A missing caption counts as width 0, so the spacing is dropped and the image alone is centred.
  const int textWidth = text().empty() ? 0 : s.measureText(text(), options().font, 0, format).width;
  const int total = image.width() + (textWidth ? kSpacing + textWidth : 0);
  // With a 98-wide area, a 16-wide image and 40-pixel text, total is 16 + 4 + 40 = 60 and x is
  // area.left + 19.
  const int x = area.left + (area.width - total) / 2;
  // Only the image's first frame is drawn, at its own size and centred vertically in the area.
  s.drawImage(image.frame(0).view(), {x, area.top + (area.height - image.height()) / 2, image.width(), image.height()},
              image.frame(0).bounds());
  if (textWidth) {
    // The text box starts right after the spacing and is one pixel wider than measured.
    s.drawText(text(), {x + image.width() + kSpacing, area.top, textWidth + 1, area.height}, options().font,
               captionColour(), format);
  }
}

}  // namespace zul::toolkit
