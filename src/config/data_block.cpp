/*
 * Finds a named block by its opening and closing byte patterns. replaceReferences first collects
 * every match of every reference in the original bytes, then sorts them and copies the gaps
 * between the matches it keeps.
 */
#include "config/data_block.h"

#include <algorithm>

namespace zul {

std::string_view findDataBlockView(std::string_view data, std::string_view name, std::string_view endMarker) {
  const Bytes opening = Bytes(name) + '\x01';
  const size_t open = data.find(opening);
  if (open == std::string_view::npos) return {};
  const std::string_view rest = data.substr(open + opening.size());
  // The closing pattern is searched only after the opening one: "A\x01xAend" gives "x".
  const size_t close = rest.find(Bytes(name) + Bytes(endMarker));
  if (close == std::string_view::npos) return {};
  return rest.substr(0, close);
}

Bytes findDataBlock(std::string_view data, std::string_view name, std::string_view endMarker) {
  return Bytes(findDataBlockView(data, name, endMarker));
}

Bytes replaceReferences(std::string_view data, const std::vector<Text>& references,
                        const std::vector<Bytes>& contents) {
  struct Hit {
    size_t position;
    size_t length;
    size_t index;
  };
  std::vector<Hit> hits;
  // Extra references or contents beyond the shorter list are skipped.
  const size_t usable = std::min(references.size(), contents.size());
  for (size_t i = 0; i < usable; ++i) {
    const std::string_view reference = references[i];
    if (reference.empty()) continue;
    for (size_t at = data.find(reference); at != std::string_view::npos;
         at = data.find(reference, at + reference.size())) {
      hits.push_back({at, reference.size(), i});
    }
  }
  // Earlier start first and, at the same start, longer first, so the loop below keeps that one and
  // skips the rest.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return a.position != b.position ? a.position < b.position : a.length > b.length;
  });

  Bytes out;
  size_t done = 0;
  for (const Hit& hit : hits) {
    if (hit.position < done) continue;  // inside an occurrence already replaced
    out.append(data.substr(done, hit.position - done));
    out.append(contents[hit.index]);
    // done marks the end of the last replaced match; a later hit starting before it overlaps and
    // is dropped.
    done = hit.position + hit.length;
  }
  out.append(data.substr(done));
  return out;
}

}  // namespace zul
