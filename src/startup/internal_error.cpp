#include "startup/internal_error.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "startup/exit_code.h"

namespace zul {
namespace {

std::mutex cleanUpMutex;
std::function<void()> cleanUpStep;
void (*endProcess)(uint32_t) = nullptr;
// Set by the first failure: a second one (inside the clean-up, or on
// another thread meanwhile) ends the process without running it again.
std::atomic<bool> failing{false};

}  // namespace

void endWithInternalError() {
  constexpr uint32_t code = static_cast<uint32_t>(ExitCode::kInternalError);
  if (!failing.exchange(true)) {
    std::function<void()> step;
    {
      std::lock_guard<std::mutex> lock(cleanUpMutex);
      step = cleanUpStep;
    }
    try {
      if (step) step();
    } catch (...) {
    }
  }
  if (endProcess) endProcess(code);
  std::_Exit(static_cast<int>(code));
}

namespace {

extern "C" void onAbortSignal(int) { endWithInternalError(); }

}  // namespace

InternalErrorExit::InternalErrorExit(std::function<void()> cleanUp, void (*end)(uint32_t exitCode)) {
  {
    std::lock_guard<std::mutex> lock(cleanUpMutex);
    cleanUpStep = std::move(cleanUp);
    endProcess = end;
  }
  std::set_terminate(endWithInternalError);
  std::signal(SIGABRT, onAbortSignal);
}

InternalErrorExit::~InternalErrorExit() {
  std::lock_guard<std::mutex> lock(cleanUpMutex);
  cleanUpStep = nullptr;
}

}  // namespace zul
