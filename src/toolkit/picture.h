// An image control: one picture drawn unscaled, stretched, centred or by
// nine-grid scaling; multi-frame pictures play their frames in turn.
#pragma once

#include "toolkit/control.h"
#include "toolkit/image.h"

namespace zul::toolkit {

enum class PictureMode : uint8_t {
  kUnscaled = 0,   // at the top-left corner, natural size, cut at the edges
  kStretched = 1,  // scaled to the rectangle
  kCentred = 2,    // natural size, centred
  kNineGrid = 3,   // corners kept, edges and middle stretched (margins)
};

struct PictureOptions {
  PictureMode mode = PictureMode::kStretched;
  Insets margins;  // for kNineGrid
  ControlOptions base;
};

class Picture : public Control {
 public:
  // Missing or undecodable bytes give an empty picture, which draws nothing.
  Picture(Host& host, const Rect& rect, const Bytes& imageData, PictureOptions options = {});
  Picture(Host& host, const Rect& rect, Image image, PictureOptions options = {});

  const Image& image() const { return image_; }
  // Replaces the picture and starts again from its first frame.
  void setImage(Image image);
  void setImageData(const Bytes& data);
  PictureMode mode() const { return options_.mode; }
  void setMode(PictureMode mode, const Insets& margins = {});
  size_t frameIndex() const { return frame_; }

  AccessibleRole accessibleRole() const override { return AccessibleRole::kGraphic; }

 protected:
  int32_t onEvent(EventCode code, WParam w, LParam l) override;
  void paint(Surface& s) override;

 private:
  void startFrameTimer();

  Image image_;
  PictureOptions options_;
  size_t frame_ = 0;
};

}  // namespace zul::toolkit
