/*
 * Records the port's requests: posted tasks run on demand, presented areas add up, images come
 * from a preset table and tooltips are kept per control.
 */
#include "toolkit/fake/fake_port.h"

#include "toolkit/memory_surface.h"

namespace zul::toolkit {

void FakePort::runPosted() {
  // Re-reading the size each time runs tasks posted meanwhile in the same pass. Each task is moved
  // out before it runs, because posting can reallocate the vector.
  for (size_t i = 0; i < posted_.size(); ++i) {
    Task task = std::move(posted_[i]);
    task();
  }
  posted_.clear();
}

void FakePort::present(const Rect& area) {
  presented_.push_back(area);
  presentedPixels_ += static_cast<uint64_t>(area.width) * area.height;
}

std::unique_ptr<Surface> FakePort::surfaceFor(const PixelView& pixels) { return std::make_unique<MemorySurface>(pixels); }

Image FakePort::decodeImage(const Bytes& data, ImageSignature) {
  const auto it = images_.find(data);
  return it == images_.end() ? Image{} : it->second;
}

void FakePort::setTooltip(const Control& control, const Rect&, const Text& text) {
  if (text.empty()) {
    tooltips_.erase(&control);
  } else {
    tooltips_[&control] = text;
  }
}

}  // namespace zul::toolkit
