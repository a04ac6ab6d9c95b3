/*
 * Answers, per mode, what a text box permits, and filters typed or pasted bytes one at a time. The
 * filter keeps no state, so a caller must pass the surrounding kept text for the one-point rule to
 * cover both that text and the input.
 */
#include "toolkit/text_mode.h"

namespace zul::toolkit {

bool modeEditable(TextMode mode) { return mode != TextMode::kReadOnly; }

bool modeAllowsSelection(TextMode mode) { return mode != TextMode::kPassword; }

bool modeDetachesInputMethod(TextMode mode) { return mode != TextMode::kNormal; }

Text acceptedInput(TextMode mode, std::string_view input, std::string_view kept) {
  switch (mode) {
    case TextMode::kReadOnly:
      return {};
    case TextMode::kNormal:
    case TextMode::kPassword:
      return Text(input);
    case TextMode::kInteger:
    case TextMode::kDecimal:
      break;
  }
  Text accepted;
  // Seeded from the kept text, then set by the first accepted point, so input "1.2.3" with empty
  // kept text yields "1.23".
  bool hasPoint = kept.find('.') != std::string_view::npos;
  for (char c : input) {
    const bool digitOrMinus = (c >= '0' && c <= '9') || c == '-';
    if (mode == TextMode::kInteger) {
      if (digitOrMinus) accepted.push_back(c);
    } else if (c == '.') {
      if (!hasPoint) accepted.push_back(c);
      hasPoint = true;
    } else if (digitOrMinus || c == '/') {
      accepted.push_back(c);
    }
  }
  return accepted;
}

}  // namespace zul::toolkit
