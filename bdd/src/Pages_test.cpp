#include "Pages.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdint.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <type_traits>
#include <vector>

#include "test/FatalReport.h"

namespace {

bool AllZero(const void* block, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(block);
  return std::all_of(p, p + bytes, [](unsigned char c) { return c == 0; });
}

// Blocks of mixed sizes, each filled with its own byte while it lives: every Get is zeroed
// and no two live blocks overlap.
TEST(PagesTest, BlocksAreZeroedAndApart) {
  struct Live {
    unsigned char* p;
    size_t bytes;
    unsigned char fill;
  };
  const size_t sizes[] = {100,
                          4096,
                          5000,
                          65536,
                          300000,
                          size_t{2} << 20,
                          size_t{5} << 20,
                          size_t{20} << 20,
                          size_t{40} << 20};
  std::mt19937 rng(7);
  std::vector<Live> live;
  for (int step = 0; step < 600; ++step) {
    if (!live.empty() && rng() % 3 == 0) {
      const size_t i = rng() % live.size();
      const Live b = live[i];
      // The fill is checked before Put, because a pooled block receives list links once it is
      // free.
      ASSERT_TRUE(std::all_of(b.p, b.p + b.bytes, [&](unsigned char c) { return c == b.fill; }))
          << "a block of " << b.bytes << " bytes was written by another";
      Pages::Put(b.p, b.bytes);
      live.erase(live.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    // The two largest sizes, 20 and 40 MiB, can be drawn only on every fiftieth step, which limits
    // the memory held at once.
    const size_t bytes = sizes[rng() % (step % 50 == 0 ? std::size(sizes) : std::size(sizes) - 2)];
    auto* p = static_cast<unsigned char*>(Pages::Get(bytes));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(AllZero(p, bytes)) << bytes << " bytes";
    // Fills run from 1 to 255, never 0, so leftovers in a reused block cannot pass for zeroed
    // memory.
    const auto fill = static_cast<unsigned char>(step % 255 + 1);
    memset(p, fill, bytes);
    live.push_back({p, bytes, fill});
  }
  for (const Live& b : live) {
    ASSERT_TRUE(std::all_of(b.p, b.p + b.bytes, [&](unsigned char c) { return c == b.fill; }));
    Pages::Put(b.p, b.bytes);
  }
}

// Small blocks given back merge, so their memory serves a block of 16 MiB.
TEST(PagesTest, SmallBlocksGivenBackServeALargeOne) {
  std::vector<void*> small;
  // 8192 blocks of 4 KiB are 32 MiB, the size of one region.
  for (int i = 0; i < 8192; ++i) {
    small.push_back(Pages::Get(4096));
    memset(small.back(), 0xFF, 4096);
  }
  const std::set<void*> given(small.begin(), small.end());
  for (void* p : small) Pages::Put(p, 4096);
  const size_t large = size_t{16} << 20;
  void* p = Pages::Get(large);
  EXPECT_TRUE(given.count(p)) << "the large block came from fresh memory";
  EXPECT_TRUE(AllZero(p, large));
  Pages::Put(p, large);
}

// Records of both layouts, reached a few at a time across many commit steps and chunks:
// each is zero when first reached, keeps what was written into it, and never moves.
template <class Records>
class RecordsTest : public testing::Test {};

struct Rec {
  uint32_t a, b, c;  // 12 bytes, so records straddle steps and pages
};
constexpr uint64_t kLimit = uint64_t{1} << 31;
using Chunked = Pages::ChunkedRecords<Rec, kLimit, 10>;
using OnTheHeap = Pages::ChunkedRecords<Rec, kLimit, 10, Pages::HeapMemory>;
using Layouts =
    std::conditional_t<(sizeof(void*) >= 8),  // a flat range needs 64-bit addresses
                       testing::Types<Pages::FlatRecords<Rec, kLimit, 10>, Chunked, OnTheHeap>,
                       testing::Types<Chunked, OnTheHeap>>;
TYPED_TEST_SUITE(RecordsTest, Layouts);

TYPED_TEST(RecordsTest, ReachedRecordsAreZeroedKeptAndStill) {
  // A fresh store for each run of the test (--gtest_repeat), kept to the end and never
  // destroyed: stores never give memory back, and their layout may be large, so not on the
  // stack.
  static auto& stores = *new std::deque<TypeParam>;
  TypeParam& records = stores.emplace_back();
  const uint64_t kCount = 600000;  // past 3 steps of 2 MiB, past 500 chunks of 2^10
  Rec* first = nullptr;
  for (uint64_t i = 0; i < kCount; ++i) {
    records.Reach(i);
    Rec& r = records[i];
    ASSERT_TRUE(r.a == 0 && r.b == 0 && r.c == 0) << "record " << i;
    r = Rec{static_cast<uint32_t>(i), ~static_cast<uint32_t>(i), 7};
    if (i == 0) first = &r;
  }
  EXPECT_EQ(&records[0], first);
  for (uint64_t i = 0; i < kCount; ++i) {
    const Rec& r = records[i];
    ASSERT_TRUE(r.a == static_cast<uint32_t>(i) && r.b == ~static_cast<uint32_t>(i) && r.c == 7)
        << "record " << i;
  }
}

// A record far past the others is reached alone: its chunk and a directory that holds it.
TEST(RecordsTest, AFarChunkIsMadeAlone) {
  static Chunked records;
  records.Reach(5);
  records[5].a = 5;
  records.Reach(kLimit - 1);
  records[kLimit - 1].a = 7;
  EXPECT_EQ(records[5].a, 5u);
  EXPECT_EQ(records[kLimit - 1].a, 7u);
}

#if UINTPTR_MAX > 0xFFFFFFFFu
// Under a limit on address space a flat range maps only what is used, growing (and moving)
// with it: records keep what was written, and past what the limit leaves comes the fatal
// report.
TEST(RecordsDeathTest, UnderAnAddressSpaceLimitTheRangeGrowsWithUse) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own reservations exceed any such limit";
#endif
  using Flat = Pages::FlatRecords<Rec, kLimit, 10>;  // 24 GiB in all
  auto underLimit = [](uint64_t reach) {
    // 1 GiB more than the process holds already (other tests' ranges among it).
    unsigned long long held = 0;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
      std::sscanf(line, "VmSize: %llu kB", &held);
    }
    if (status == nullptr || held == 0) std::exit(2);
    std::fclose(status);
    const rlim_t bytes = (held << 10) + (rlim_t{1} << 30);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(2);
    static Flat records;
    for (uint64_t i = 0; i <= reach; i += 1000) {
      records.Reach(i);
      records[i].a = static_cast<uint32_t>(i);
    }
    for (uint64_t i = 0; i <= reach; i += 1000) {
      if (records[i].a != static_cast<uint32_t>(i)) std::exit(3);
    }
    std::exit(0);
  };
  EXPECT_EXIT(underLimit(50000000), testing::ExitedWithCode(0), "");  // 600 MB
  EXPECT_EXIT(underLimit(kLimit - 1), testing::KilledBySignal(SIGABRT),
              testsupport::FatalReport("out of memory"));
}
#endif

}  // namespace
