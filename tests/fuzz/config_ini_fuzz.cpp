// The INI engine on arbitrary bytes: parsing, lookups and edits never crash;
// every edit it accepts reads back, one it refuses leaves the file as it was,
// and no edit changes how another key reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "config/ini_file.h"

namespace {

// The read-back form of a written value: blanks around it gone, then one pair
// of matching quotes.
std::string_view readBackForm(std::string_view v) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; };
  while (!v.empty() && blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && blank(v.back())) v.remove_suffix(1);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

struct Edit {
  std::string_view section, key, value;
};

}  // namespace

// Input: one byte whose value modulo 4, plus 1, is the number of edits; for
// each edit three fields (section, key, value) ended by 0x00; then the file's
// bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<Edit> edits(data[0] % 4 + 1);
  for (Edit& e : edits) {
    std::string_view* fields[] = {&e.section, &e.key, &e.value};
    for (std::string_view* field : fields) {
      const size_t end = input.find('\0');
      if (end == std::string_view::npos) return 0;
      *field = input.substr(0, end);
      input.remove_prefix(end + 1);
    }
  }
  zul::IniDocument doc(input);
  (void)zul::profileValue(doc, edits[0].section, edits[0].key);

  std::vector<Edit> probes = edits;  // keys whose reading an edit may only change to its own value
  for (const Edit& e : edits) {
    const zul::Bytes before = doc.bytes();
    const size_t sections = doc.sectionNames().size();
    std::vector<std::optional<zul::Text>> readings;
    for (const Edit& p : probes) readings.push_back(doc.value(p.section, p.key));

    if (!doc.setValue(e.section, e.key, e.value)) {
      if (doc.bytes() != before) abort();
      continue;
    }
    const std::optional<zul::Text> back = doc.value(e.section, e.key);
    if (!back || *back != readBackForm(e.value)) abort();
    if (doc.sectionNames().size() > sections + 1) abort();
    for (size_t i = 0; i < probes.size(); ++i) {
      const std::optional<zul::Text> now = doc.value(probes[i].section, probes[i].key);
      if (now != readings[i] && now != back) abort();
    }
    // What the document says is what its bytes say.
    const zul::IniDocument reparsed(doc.bytes());
    for (const Edit& p : probes) {
      if (reparsed.value(p.section, p.key) != doc.value(p.section, p.key)) abort();
    }
  }
  return 0;
}
