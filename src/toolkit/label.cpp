/*
 * Paints a text control from a single options record in three layers: background, then text with
 * any glow or shadow, then the border. Each setter replaces one option and redraws, so paint reads
 * current values and stores nothing else.
 */
#include "toolkit/label.h"

#include "toolkit/auto_contrast.h"
#include "toolkit/border.h"

namespace zul::toolkit {

Label::Label(Host& host, const Rect& rect, const Text& text, LabelOptions options)
    : Control(host, rect, options.base), options_(std::move(options)) {
  // Goes through the inherited setText; paint reads it back with text().
  setText(text);
}

void Label::setTextColour(Colour c) {
  options_.textColour = c;
  redraw();
}
void Label::setFont(const Font& font) {
  options_.font = font;
  redraw();
}
void Label::setAlignment(Alignment a) {
  options_.alignment = a;
  redraw();
}
void Label::setWrapping(Wrapping w) {
  options_.wrapping = w;
  redraw();
}
void Label::setTrimming(Trimming t) {
  options_.trimming = t;
  redraw();
}
void Label::setEffect(TextEffect effect, std::optional<Colour> colour) {
  options_.effect = effect;
  options_.effectColour = colour;
  redraw();
}
void Label::setAutoContrast(AutoContrast a) {
  options_.autoContrast = a;
  redraw();
}
void Label::setBackground(LabelBackground mode, Colour first, Colour second) {
  options_.background = mode;
  options_.background1 = first;
  options_.background2 = second;
  redraw();
}
void Label::setBorder(uint32_t border) {
  options_.border = border;
  redraw();
}

Colour defaultEffectColour(Colour text) {
  // A dark text colour gets a faint white effect, any other a faint black one.
  return isDark(text) ? Colour::fromArgb(85, 255, 255, 255) : Colour::fromArgb(75, 0, 0, 0);
}

void drawTextWithEffect(Surface& s, const Text& text, const Rect& box, const Font& font, Colour colour,
                        const TextFormat& format, TextEffect effect, Colour effectColour) {
  if (effect == TextEffect::kShadow) {
    s.drawText(text, box.translated(1, 1), font, effectColour, format);
  } else if (effect == TextEffect::kGlow) {
    // Eight faint copies around the text add up to a halo of about the
    // effect colour's alpha, soft enough not to swallow thin strokes.
    static constexpr Point kAround[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // Each copy gets a quarter of the effect alpha after integer division: 85 becomes 21.
    const Colour faint = effectColour.withAlpha(static_cast<uint8_t>(effectColour.alpha() / 4));
    for (Point d : kAround) s.drawText(text, box.translated(d), font, faint, format);
  }
  // The text goes last so the effect stays underneath; with kNone it is the only draw.
  s.drawText(text, box, font, colour, format);
}

void Label::paint(Surface& s) {
  const Rect all = localRect();
  switch (options_.background) {
    case LabelBackground::kSolid:
      s.fillRect(all, options_.background1);
      break;
    case LabelBackground::kVertical:
      s.fillGradient(all, options_.background1, options_.background2, GradientDirection::kTopToBottom);
      break;
    case LabelBackground::kHorizontal:
      s.fillGradient(all, options_.background1, options_.background2, GradientDirection::kLeftToRight);
      break;
    case LabelBackground::kNone:
      break;
  }
  if (!text().empty()) {
    Colour colour = options_.textColour;
    // The adjusted colour is computed per paint and never stored, so options_.textColour keeps the
    // caller's value.
    if (options_.autoContrast == AutoContrast::kOn) colour = contrastingColour(*this, colour);
    TextFormat format;
    format.horizontal = options_.alignment;
    format.wrapping = options_.wrapping;
    // Wrapped text starts at the top; only a single line is centred vertically.
    format.vertical = options_.wrapping == Wrapping::kSingleLine ? Alignment::kCentre : Alignment::kNear;
    format.trimming = options_.trimming;
    // Derived from the adjusted colour: text that auto-contrasts to white gets the black effect.
    const Colour effect = options_.effectColour.value_or(defaultEffectColour(colour));
    drawTextWithEffect(s, text(), all, options_.font, colour, format, options_.effect, effect);
  }
  // Drawn last so neither the background nor text reaching the edge covers it.
  drawBorder(s, all, options_.border);
}

}  // namespace zul::toolkit
