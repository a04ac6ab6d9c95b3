// A list of pictures of one size, addressed by index from 0: the images of
// a list view's header and items.
#pragma once

#include <vector>

#include "toolkit/bitmap.h"
#include "toolkit/geometry.h"

namespace zul::toolkit {

struct ImageList {
  Size size;                   // of every image; {0, 0}: no list
  std::vector<Bitmap> images;  // may be empty: a list that only sets a size

  bool empty() const { return size.width <= 0 || size.height <= 0; }
  // Null for an index without a picture.
  const Bitmap* image(int index) const {
    return index >= 0 && static_cast<size_t>(index) < images.size() ? &images[static_cast<size_t>(index)] : nullptr;
  }
};

}  // namespace zul::toolkit
