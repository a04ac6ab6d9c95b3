/*
 * Scans GBK captions for "&" prefixes, stepping over double-byte characters so that a trail byte
 * is never read as "&".
 */
#include "toolkit/caption_text.h"

namespace zul::toolkit {

Text mnemonicOf(const Text& caption) {
  for (size_t i = 0; i < caption.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(caption[i]);
    if (isGbkLeadByte(b)) {
      ++i;  // the trail byte is never "&"
      continue;
    }
    if (b != '&' || i + 1 >= caption.size()) continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    // For "a&&b&Cd", the "&&" is skipped and "C" is returned. A lead byte with no trail byte after
    // it yields 1 byte.
    const size_t length = isGbkLeadByte(static_cast<unsigned char>(caption[i + 1])) && i + 2 < caption.size() ? 2 : 1;
    return caption.substr(i + 1, length);
  }
  return {};
}

Text withoutPrefixes(const Text& caption) {
  Text out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(caption[i]);
    if (isGbkLeadByte(b) && i + 1 < caption.size()) {
      out += caption.substr(i, 2);
      ++i;
      continue;
    }
    // A lone "&" at the end is dropped, and "&&" keeps one "&".
    if (b == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += static_cast<char>(b);
  }
  return out;
}

// An empty mnemonic never matches, not even another empty one.
bool sameMnemonic(const Text& a, const Text& b) { return !a.empty() && asciiLower(a) == asciiLower(b); }

}  // namespace zul::toolkit
