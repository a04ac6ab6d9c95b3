#include "toolkit/text_mode.h"

namespace zul {

bool modeEditable(TextMode mode) { return mode != TextMode::ReadOnly; }

bool modeAllowsSelection(TextMode mode) { return mode != TextMode::Password; }

bool modeDetachesInputMethod(TextMode mode) { return mode != TextMode::Normal; }

Text acceptedInput(TextMode mode, std::string_view input, std::string_view kept) {
  switch (mode) {
    case TextMode::ReadOnly:
      return {};
    case TextMode::Normal:
    case TextMode::Password:
      return Text(input);
    case TextMode::Integer:
    case TextMode::Decimal:
      break;
  }
  Text accepted;
  bool hasPoint = kept.find('.') != std::string_view::npos;
  for (char c : input) {
    const bool digitOrMinus = (c >= '0' && c <= '9') || c == '-';
    if (mode == TextMode::Integer) {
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

}  // namespace zul
