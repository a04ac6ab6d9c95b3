// The end of a run that went wrong inside the program itself: an uncaught
// exception (on any thread), a broken noexcept, abort().
#pragma once

#include <cstdint>
#include <functional>

namespace zul {

// While an object lives, std::terminate and abort() run `cleanUp` once and
// then end the process through `end` with ExitCode::kInternalError, in
// place of the runtime's own code (3, which deployment tools read as a
// failed install that registered nothing). `cleanUp` removes what the run
// made in the temporary folder; a failure inside it ends the process the
// same way without running it again. `end` must not return. Afterwards the
// handlers stay and end the process with that code without clean-up, so
// `cleanUp` may refer to objects that live no longer than this one.
// Runs the clean-up of the living InternalErrorExit (once) and ends the
// process as it does. For a catch (...) at the top of a thread: the stack
// is unwound there, so the files the failure held open are closed and the
// clean-up can remove them.
[[noreturn]] void endWithInternalError();

class InternalErrorExit {
 public:
  InternalErrorExit(std::function<void()> cleanUp, void (*end)(uint32_t exitCode));
  ~InternalErrorExit();
  InternalErrorExit(const InternalErrorExit&) = delete;
  InternalErrorExit& operator=(const InternalErrorExit&) = delete;
};

}  // namespace zul
