// The recursion against the end of the stack: past it every recursive routine ends with the
// fatal report, on the main thread under a stack limit and on threads with small stacks;
// and 8 MiB hold as many levels as the engine's frames promise.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Chains.h"
#include "DepthProgram.h"
#include "test/FatalReport.h"

namespace {

using testsupport::FatalReport;

// Runs f on a new thread with a stack of the given size and waits for it; false when no
// such thread could be made.
bool OnThread(size_t stackSize, const std::function<void()>& f) {
  pthread_attr_t attr;
  pthread_t thread;
  auto start = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  bool made = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, stackSize) == 0 &&
              pthread_create(&thread, &attr, start, const_cast<std::function<void()>*>(&f)) == 0;
  pthread_attr_destroy(&attr);
  return made && pthread_join(thread, nullptr) == 0;
}

// Chains deep enough for any stack of the given size: a level takes more than 16 bytes.
long LevelsBeyond(size_t stackSize) { return static_cast<long>(stackSize / 16) + 1000; }

TEST(StackDeathTest, EveryRecursionOnASmallThreadStackEndsWithTheReport) {
  for (size_t stackSize : {size_t{16} << 10, size_t{64} << 10, size_t{1} << 20}) {
    for (const chains::Operation& op : chains::kOperations) {
      EXPECT_EXIT(
          {
            const chains::Chains c(LevelsBeyond(stackSize));
            if (!OnThread(stackSize, [&] { op.run(c); })) std::exit(2);
            std::exit(0);
          },
          ::testing::KilledBySignal(SIGABRT), FatalReport("stack exhausted"))
          << op.name << " on a thread with " << (stackSize >> 10) << " KiB";
    }
  }
}

// The depth program on the main thread: its stack limited to 1 MiB by setrlimit (under
// qemu-user, which keeps a guest's limit to itself, by the emulator's own option), and
// optionally with standard error closed.
[[noreturn]] void RunDepthOnOneMebibyte(const char* operation, bool closeStderr) {
  constexpr rlim_t kStack = rlim_t{1} << 20;
  const std::string size = std::to_string(kStack);
  const std::string levels = std::to_string(LevelsBeyond(kStack));
  std::vector<const char*> argv = {DEPTH_EMULATOR};
  if (!argv.empty()) {
    argv.insert(argv.begin() + 1, {"-s", size.c_str()});
  } else {
    const rlimit limit = {kStack, kStack};
    if (setrlimit(RLIMIT_STACK, &limit) != 0) std::_Exit(2);
  }
  argv.insert(argv.end(), {DEPTH_PROGRAM, levels.c_str(), operation, nullptr});
  if (closeStderr) close(2);
  execv(argv[0], const_cast<char* const*>(argv.data()));
  std::_Exit(127);
}

TEST(StackDeathTest, EveryRecursionOnTheMainThreadUnderALimitEndsWithTheReport) {
  for (const chains::Operation& op : chains::kOperations) {
    EXPECT_EXIT(RunDepthOnOneMebibyte(op.name, false), ::testing::KilledBySignal(SIGABRT),
                FatalReport("stack exhausted"))
        << op.name;
  }
  // Without standard error there is no report, but still the signal.
  EXPECT_EXIT(RunDepthOnOneMebibyte("and", true), ::testing::KilledBySignal(SIGABRT), "");
}

// The depth that the engine's small frames buy: on 8 MiB, conjunction, disjunction,
// negation and restriction go at least 170,000 levels deep. Only an optimised build without
// sanitizers has those frames.
TEST(StackDeathTest, EightMebibytesHoldAtLeast170000Levels) {
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "frames of an unoptimised or instrumented build are larger";
#endif
  EXPECT_EXIT(
      {
        const chains::Chains c(170000);
        bool right = true;
        const bool ran = OnThread(size_t{8} << 20, [&] {
          right = chains::And(c) && chains::Or(c) && chains::Not(c) && chains::MakeTrue(c) &&
                  chains::MakeFalse(c);
        });
        std::exit(ran && right ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
