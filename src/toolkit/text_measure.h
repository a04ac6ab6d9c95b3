// How a text box learns the widths of its text, from whichever font and
// surface draw it.
#pragma once

#include <string_view>
#include <vector>

namespace zul::toolkit {

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // Height of one row of text, pixels.
  virtual int lineHeight() const = 0;
  // Fills `edges` with text.size() + 1 values: edges[i] is the x, in pixels
  // from the text's start, where byte i begins when it starts a character;
  // a trail byte's entry repeats its lead byte's; edges[size] is the width
  // of the whole text. The text is GBK and holds no line break.
  virtual void edges(std::string_view text, std::vector<int>& edges) const = 0;
};

}  // namespace zul::toolkit
