#include "toolkit/frame.h"

#include <algorithm>

namespace zul::toolkit {
namespace {

// The caption starts this far in from the frame's left edge, with a gap of
// kGap pixels in the outline on either side of it.
constexpr int kCaptionLeft = 12;
constexpr int kGap = 3;

}  // namespace

Frame::Frame(Host& host, const Rect& rect, const Text& caption, FrameOptions options)
    : Control(host, rect, options.base), options_(std::move(options)) {
  setText(caption);
}

void Frame::setBorderColour(Colour c) {
  options_.borderColour = c;
  redraw();
}
void Frame::setCaptionColour(Colour c) {
  options_.captionColour = c;
  redraw();
}
void Frame::setFill(std::optional<Colour> fill) {
  options_.fill = fill;
  redraw();
}

void Frame::paint(Surface& s) {
  Rect box = localRect();
  if (text().empty()) {
    if (options_.fill) s.fillRect(box, *options_.fill);
    s.outlineRect(box, options_.borderColour);
    return;
  }
  TextFormat format;
  format.wrapping = Wrapping::kSingleLine;
  format.trimming = Trimming::kEllipsisCharacter;
  const int lineHeight = s.lineHeight(options_.font);
  const Size caption = s.measureText(text(), options_.font, 0, format);
  // The outline's top edge runs through the middle of the caption.
  box.top = lineHeight / 2;
  box.height -= box.top;
  if (options_.fill) s.fillRect(box.inset(1), *options_.fill);
  const int textWidth = std::min(caption.width, box.width - 2 * kCaptionLeft);
  const int gapLeft = kCaptionLeft - kGap, gapRight = kCaptionLeft + textWidth + kGap;
  const Colour c = options_.borderColour;
  s.line({box.left, box.top}, {gapLeft - 1, box.top}, c);
  s.line({gapRight, box.top}, {box.right() - 1, box.top}, c);
  s.line({box.left, box.top + 1}, {box.left, box.bottom() - 1}, c);
  s.line({box.right() - 1, box.top + 1}, {box.right() - 1, box.bottom() - 1}, c);
  s.line({box.left + 1, box.bottom() - 1}, {box.right() - 2, box.bottom() - 1}, c);
  s.drawText(text(), {kCaptionLeft, 0, textWidth, lineHeight}, options_.font, options_.captionColour, format);
}

}  // namespace zul::toolkit
