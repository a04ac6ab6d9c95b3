#include "startup/internal_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "startup/exit_code.h"

namespace zul {
namespace {

constexpr int kInternalError = static_cast<int>(ExitCode::kInternalError);

[[noreturn]] void endNow(uint32_t code) { std::_Exit(static_cast<int>(code)); }

// The clean-up of the dying process leaves a mark the test can see.
std::string markPath() { return ::testing::TempDir() + "zul_internal_error_cleaned"; }
void mark() { std::ofstream(markPath()) << "cleaned"; }
bool marked() {
  const bool there = static_cast<bool>(std::ifstream(markPath()));
  std::remove(markPath().c_str());
  return there;
}

[[noreturn]] void throwUncaught() { throw std::runtime_error("unexpected"); }

// Without the handler each of these ends with the runtime's 3, the code of
// a failed install that registered nothing, and the temporary folders stay.
TEST(InternalErrorDeathTest, UnexpectedEndsCleanUpAndGiveTheInternalErrorCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::remove(markPath().c_str());
  EXPECT_EXIT(
      {
        InternalErrorExit exit(mark, endNow);
        std::terminate();
      },
      ::testing::ExitedWithCode(kInternalError), "");
  EXPECT_TRUE(marked());
  EXPECT_EXIT(
      {
        InternalErrorExit exit(mark, endNow);
        std::abort();
      },
      ::testing::ExitedWithCode(kInternalError), "");
  EXPECT_TRUE(marked());
  EXPECT_EXIT(
      {
        InternalErrorExit exit(mark, endNow);
        std::thread worker(throwUncaught);
        worker.join();
      },
      ::testing::ExitedWithCode(kInternalError), "");
  EXPECT_TRUE(marked());
  // A catch at the top of a thread, after the stack is unwound.
  EXPECT_EXIT(
      {
        InternalErrorExit exit(mark, endNow);
        try {
          throwUncaught();
        } catch (...) {
          endWithInternalError();
        }
      },
      ::testing::ExitedWithCode(kInternalError), "");
  EXPECT_TRUE(marked());
  // A clean-up that fails itself still ends with the code, once.
  EXPECT_EXIT(
      {
        InternalErrorExit exit([] { throwUncaught(); }, endNow);
        std::terminate();
      },
      ::testing::ExitedWithCode(kInternalError), "");
  // After the object is gone the code stays, without its clean-up.
  EXPECT_EXIT(
      {
        { InternalErrorExit exit(mark, endNow); }
        std::abort();
      },
      ::testing::ExitedWithCode(kInternalError), "");
  EXPECT_FALSE(marked());
}

}  // namespace
}  // namespace zul
