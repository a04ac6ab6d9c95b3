/*
 * Composes queued rectangles one at a time in a loop guarded by working_, so requests made during
 * a composition wait in the queue instead of nesting.
 */
#include "toolkit/repaint_queue.h"

namespace zul::toolkit {

void RepaintQueue::request(const Rect& area, RepaintPriority priority) {
  if (area.empty()) return;
  // While working, the front is the rectangle being composed, so containment checks and urgent
  // inserts start past it.
  const size_t firstWaiting = working_ ? 1 : 0;
  for (size_t i = firstWaiting; i < queue_.size(); ++i) {
    if (queue_[i].contains(area)) return;
  }
  if (priority == RepaintPriority::kNormal) {
    queue_.push_back(area);
  } else {
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(firstWaiting), area);
  }
  if (!working_) workOff();
}

void RepaintQueue::workOff() {
  working_ = true;
  while (!queue_.empty()) {
    const Rect area = queue_.front();
    compose_(area);
    if (!queue_.empty()) queue_.pop_front();
  }
  working_ = false;
}

void RepaintQueue::clear() {
  if (working_ && !queue_.empty()) {
    queue_.erase(queue_.begin() + 1, queue_.end());
  } else {
    queue_.clear();
  }
}

}  // namespace zul::toolkit
