/*
 * Shows an image, decoded from bytes or given directly, in one of four placements: at the origin,
 * centred, nine-grid, or stretched over the control. Multi-frame images animate on a port timer
 * keyed by the control's address. The timer starts at creation and again on each new image. Each
 * expiry advances the frame, restarts the timer with that frame's delay, and redraws.
 */
#include "toolkit/picture.h"

#include "toolkit/host.h"

namespace zul::toolkit {

Picture::Picture(Host& host, const Rect& rect, const Bytes& imageData, PictureOptions options)
    : Picture(host, rect, host.port().decodeImage(imageData, ImageSignature::kPresent), std::move(options)) {}

Picture::Picture(Host& host, const Rect& rect, Image image, PictureOptions options)
    : Control(host, rect, options.base), image_(std::move(image)), options_(std::move(options)) {}

void Picture::setImage(Image image) {
  image_ = std::move(image);
  // A new image restarts at frame 0, so an index from the old image never outlives it.
  frame_ = 0;
  startFrameTimer();
  redraw();
}

void Picture::setImageData(const Bytes& data) { setImage(host().port().decodeImage(data, ImageSignature::kPresent)); }

void Picture::setMode(PictureMode mode, const Insets& margins) {
  options_.mode = mode;
  options_.margins = margins;
  redraw();
}

void Picture::startFrameTimer() {
  // Using the control's address as the id gives each Picture its own timer.
  const auto id = reinterpret_cast<uintptr_t>(this);
  // The timer is stopped for single-frame images and when the current frame has no delay entry, so
  // animation halts there.
  if (image_.frames.size() < 2 || frame_ >= image_.delaysMs.size()) {
    host().port().stopTimer(id);
    return;
  }
  host().port().startTimer(id, image_.delaysMs[frame_]);
}

int32_t Picture::onEvent(EventCode code, WParam w, LParam l) {
  if (code == EventCode::kCreated) {
    startFrameTimer();
    return 0;
  }
  if (code == EventCode::kTimer && image_.frames.size() > 1) {
    // The frame wraps around: with 3 frames, frame 2 advances to 0.
    frame_ = (frame_ + 1) % image_.frames.size();
    startFrameTimer();
    redraw();
    return 0;
  }
  return Control::onEvent(code, w, l);
}

void Picture::paint(Surface& s) {
  if (image_.empty()) return;
  const PixelView frame = image_.frame(frame_).view();
  const Rect all = localRect();
  switch (options_.mode) {
    case PictureMode::kUnscaled:
      s.drawImage(frame, {0, 0, frame.width, frame.height}, frame.bounds());
      break;
    case PictureMode::kCentred:
      // The offsets go negative when the frame is larger than the control: a 60-pixel frame in a
      // 100-pixel control starts at 20, and a 120-pixel one starts at -10.
      s.drawImage(frame, {(all.width - frame.width) / 2, (all.height - frame.height) / 2, frame.width, frame.height},
                  frame.bounds());
      break;
    case PictureMode::kNineGrid:
      drawNineGrid(s, frame, all, options_.margins);
      break;
    case PictureMode::kStretched:
    default:
      s.drawImage(frame, all, frame.bounds());
      break;
  }
}

}  // namespace zul::toolkit
