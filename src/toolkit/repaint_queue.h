// The rectangles of one host waiting to be recomposed.
//
// A request made while no work is going on is worked off at once; requests
// made meanwhile (by handlers run during a composition, say) join the queue
// and are worked off by the same loop, first in, first out, so compositions
// never nest. Each rectangle is composed and shown before it leaves the
// queue.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "toolkit/geometry.h"

namespace zul::toolkit {

enum class RepaintPriority : uint8_t {
  kNormal,       // appended
  kUrgent,       // ahead of every waiting rectangle
  kSynchronous,  // composed at once when nothing is being composed, else as kUrgent
};

class RepaintQueue {
 public:
  // `compose` composes and shows one rectangle.
  explicit RepaintQueue(std::function<void(const Rect&)> compose) : compose_(std::move(compose)) {}

  // Queues `area` and, unless a composition is under way, works the queue
  // off. An empty area, or one inside a rectangle still waiting (not the
  // one being composed), adds nothing.
  void request(const Rect& area, RepaintPriority priority = RepaintPriority::kNormal);

  bool working() const { return working_; }
  // Rectangles waiting, the one being composed included.
  size_t pending() const { return queue_.size(); }
  // Drops everything waiting (the host's window is going away).
  void clear();

 private:
  void workOff();

  std::function<void(const Rect&)> compose_;
  std::deque<Rect> queue_;  // while working, the front is the one being composed
  bool working_ = false;
};

}  // namespace zul::toolkit
