// A text control: one line centred vertically, or wrapped from the top,
// with alignment, trimming, an optional background, automatic contrast
// against what lies behind it, and a glow or shadow effect.
#pragma once

#include <optional>

#include "toolkit/control.h"
#include "toolkit/text_format.h"

namespace zul::toolkit {

enum class AutoContrast : uint8_t { kOff, kOn };

enum class TextEffect : uint8_t {
  kNone = 0,
  kGlow = 3,    // a halo in the effect colour around every glyph
  kShadow = 4,  // a copy in the effect colour 1 pixel right and down
};

// How the label's background is filled.
enum class LabelBackground : int8_t {
  kNone = -1,
  kSolid = 0,     // the first colour
  kVertical = 1,  // first colour at the top to the second at the bottom
  kHorizontal = 2,
};

struct LabelOptions {
  Colour textColour = kDefaultTextColour;
  LabelBackground background = LabelBackground::kNone;
  Colour background1;
  Colour background2;
  Wrapping wrapping = Wrapping::kSingleLine;  // single line: vertically centred; words: from the top
  AutoContrast autoContrast = AutoContrast::kOff;
  Font font;
  Alignment alignment = Alignment::kNear;
  Trimming trimming = Trimming::kNone;
  TextEffect effect = TextEffect::kNone;
  std::optional<Colour> effectColour;  // default: white α85 for dark text, else black α75
  uint32_t border = 0;                 // a border value (border.h)
  ControlOptions base;
};

class Label : public Control {
 public:
  Label(Host& host, const Rect& rect, const Text& text, LabelOptions options = {});

  const LabelOptions& options() const { return options_; }
  // Each setter redraws.
  void setTextColour(Colour c);
  void setFont(const Font& font);
  void setAlignment(Alignment a);
  void setWrapping(Wrapping w);
  void setTrimming(Trimming t);
  void setEffect(TextEffect effect, std::optional<Colour> colour = std::nullopt);
  void setAutoContrast(AutoContrast a);
  void setBackground(LabelBackground mode, Colour first, Colour second);
  void setBorder(uint32_t border);

  AccessibleRole accessibleRole() const override { return AccessibleRole::kStaticText; }
  Text accessibleName() const override { return text(); }

 protected:
  void paint(Surface& s) override;

 private:
  LabelOptions options_;
};

// Draws `text` with a glow or shadow effect under it (none for kNone).
void drawTextWithEffect(Surface& s, const Text& text, const Rect& box, const Font& font, Colour colour,
                        const TextFormat& format, TextEffect effect, Colour effectColour);
// The effect colour a text colour gets when none is given.
Colour defaultEffectColour(Colour text);

}  // namespace zul::toolkit
