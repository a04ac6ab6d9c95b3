// A port without a window, for native tests and benchmarks: the window
// image is a plain bitmap, drawing goes through memory surfaces, and every
// request to the platform is recorded for the test to look at.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "toolkit/port.h"

namespace zul::toolkit {

class FakePort : public Port {
 public:
  explicit FakePort(Size client) : window_(client.width, client.height) {}

  // Remakes the window image at a new size; call Host::resized afterwards.
  void resize(Size client) { window_ = Bitmap(client.width, client.height); }
  const Bitmap& window() const { return window_; }
  uint32_t pixel(int x, int y) const { return window_.pixel(x, y); }

  // Runs the posted tasks, including those they post, in order.
  void runPosted();
  // What present() was asked to show since the last call, and the number of
  // pixels in it.
  std::vector<Rect> takePresented() { return std::exchange(presented_, {}); }
  uint64_t presentedPixels() const { return presentedPixels_; }

  bool captured() const { return captured_; }
  // Running timers: id → interval in milliseconds.
  const std::map<uintptr_t, uint32_t>& timers() const { return timers_; }
  uintptr_t cursor() const { return cursor_; }
  const std::vector<WindowCommand>& commands() const { return commands_; }
  const std::vector<std::pair<AccessibilityEvent, const Control*>>& accessibilityEvents() const { return events_; }
  const std::map<const Control*, Text>& tooltips() const { return tooltips_; }

  void holdKey(int virtualKey, bool held) {
    if (held) {
      held_.insert(virtualKey);
    } else {
      held_.erase(virtualKey);
    }
  }
  void setZoomed(bool zoomed) { zoomed_ = zoomed; }
  // Images decodeImage returns for given bytes.
  void addImage(const Bytes& data, Image image) { images_[data] = std::move(image); }

  PixelView windowImage() override { return window_.view(); }
  void present(const Rect& area) override;
  std::unique_ptr<Surface> surfaceFor(const PixelView& pixels) override;
  Image decodeImage(const Bytes& data, ImageSignature signature) override;
  void captureMouse() override { captured_ = true; }
  void releaseMouse() override { captured_ = false; }
  void startTimer(uintptr_t id, uint32_t intervalMs) override { timers_[id] = intervalMs; }
  void stopTimer(uintptr_t id) override { timers_.erase(id); }
  void setCursor(uintptr_t cursor) override { cursor_ = cursor; }
  void setTooltip(const Control& control, const Rect& area, const Text& text) override;
  void post(Task task) override { posted_.push_back(std::move(task)); }
  void send(Task task) override { task(); }
  bool onWindowThread() const override { return true; }
  bool keyHeld(int virtualKey) const override { return held_.count(virtualKey) != 0; }
  void windowCommand(WindowCommand command) override { commands_.push_back(command); }
  bool windowZoomed() const override { return zoomed_; }
  void accessibilityEvent(AccessibilityEvent event, const Control& control) override {
    events_.emplace_back(event, &control);
  }

 private:
  Bitmap window_;
  std::vector<Rect> presented_;
  uint64_t presentedPixels_ = 0;
  bool captured_ = false;
  std::map<uintptr_t, uint32_t> timers_;
  uintptr_t cursor_ = 0;
  std::vector<Task> posted_;
  std::set<int> held_;
  bool zoomed_ = false;
  std::vector<WindowCommand> commands_;
  std::vector<std::pair<AccessibilityEvent, const Control*>> events_;
  std::map<const Control*, Text> tooltips_;
  std::map<Bytes, Image> images_;
};

}  // namespace zul::toolkit
