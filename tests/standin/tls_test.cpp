// TLS slots in the thread environment block, TlsAlloc control, last error per thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "standin/control.h"

namespace {

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override { StandinReset(); }
  void TearDown() override {
    // Frees the indices still recorded before the reset, so one test's slots never carry into the
    // next.
    for (DWORD index : allocated_) TlsFree(index);
    StandinReset();
  }
  DWORD Alloc() {
    DWORD index = TlsAlloc();
    // Only real indices are recorded; a TLS_OUT_OF_INDEXES result would otherwise reach TlsFree in
    // TearDown.
    if (index != TLS_OUT_OF_INDEXES) allocated_.push_back(index);
    return index;
  }
  std::vector<DWORD> allocated_;
};

void *WordAt(unsigned offset) {
  void *value;
  // memcpy reads a pointer-sized word at any byte offset without assuming the address is aligned.
  std::memcpy(&value, reinterpret_cast<unsigned char *>(NtCurrentTeb()) + offset, sizeof value);
  return value;
}

// The read the library's gl* entries do: the thread's block at a byte offset through %gs.
void *ReadThroughGs(unsigned offset) {
  void *value;
  // The operand is the block's thread-pointer offset plus the register offset, so the load lands
  // in the calling thread's own block without its address being taken first.
  __asm__("movl %%gs:__standinTeb@ntpoff(%1), %0" : "=r"(value) : "r"(offset));
  return value;
}

TEST_F(TlsTest, SlotsLiveAtThePlatformOffsetsOfTheBlock) {
  struct Case {
    DWORD platformId;
    unsigned firstSlotOffset;
  };
  // Slot 0 sits at a different byte offset for each platform id, and later slots follow 4 bytes
  // apart.
  const Case cases[] = {{VER_PLATFORM_WIN32_NT, 0xE10}, {VER_PLATFORM_WIN32_WINDOWS, 0x88}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.platformId);
    StandinSetPlatformId(c.platformId);
    // These are the first slot, a middle slot and the last slot held inside the block.
    const DWORD indices[] = {0, 5, 63};
    for (DWORD index : indices) {
      SCOPED_TRACE(index);
      StandinSetNextTlsIndex(index);
      ASSERT_EQ(index, Alloc());
      // For example, NT with index 5 gives 0xE10 + 4 * 5 = 0xE24.
      unsigned offset = c.firstSlotOffset + 4 * index;
      EXPECT_EQ(static_cast<int>(offset), StandinTlsSlotOffset(index));
      void *value = reinterpret_cast<void *>(0x1000 + index);
      ASSERT_TRUE(TlsSetValue(index, value));
      EXPECT_EQ(value, WordAt(offset));
      EXPECT_EQ(value, ReadThroughGs(offset));
      // A direct write is what TlsGetValue reads back.
      void *direct = reinterpret_cast<void *>(0x2000 + index);
      std::memcpy(reinterpret_cast<unsigned char *>(NtCurrentTeb()) + offset, &direct, sizeof direct);
      // A non-zero error set beforehand shows that a successful TlsGetValue resets the last error
      // to ERROR_SUCCESS.
      SetLastError(1234);
      EXPECT_EQ(direct, TlsGetValue(index));
      EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
      TlsSetValue(index, nullptr);
      TlsFree(index);
      // The index is freed here and popped from allocated_, so TearDown does not free it twice and
      // the next forced index is free.
      allocated_.pop_back();
    }
  }
}

TEST_F(TlsTest, IndicesFrom64LiveOutsideTheBlock) {
  StandinSetNextTlsIndex(70);
  ASSERT_EQ(70u, Alloc());
  EXPECT_EQ(-1, StandinTlsSlotOffset(70));
  unsigned char before[STANDIN_TEB_SIZE];
  // The whole block is copied first, so any byte written by setting index 70 shows up as a
  // difference.
  std::memcpy(before, NtCurrentTeb(), sizeof before);
  ASSERT_TRUE(TlsSetValue(70, reinterpret_cast<void *>(0x7070)));
  EXPECT_EQ(0, std::memcmp(before, NtCurrentTeb(), sizeof before));
  EXPECT_EQ(reinterpret_cast<void *>(0x7070), TlsGetValue(70));
  TlsSetValue(70, nullptr);
}

TEST_F(TlsTest, AnotherThreadHasItsOwnZeroedBlockAndSlots) {
  DWORD index = Alloc();
  ASSERT_NE(TLS_OUT_OF_INDEXES, index);
  ASSERT_TRUE(TlsSetValue(index, reinterpret_cast<void *>(0x1234)));
  unsigned offset = static_cast<unsigned>(StandinTlsSlotOffset(index));

  void *threadBlock = nullptr;
  // Both start at 1, so a lambda that never stored would fail the nullptr checks.
  void *threadValue = reinterpret_cast<void *>(1);
  void *threadDirect = reinterpret_cast<void *>(1);
  bool blockZero = false;
  std::thread([&] {
    threadBlock = NtCurrentTeb();
    static const unsigned char zero[STANDIN_TEB_SIZE] = {};
    blockZero = std::memcmp(threadBlock, zero, sizeof zero) == 0;
    threadValue = TlsGetValue(index);
    threadDirect = ReadThroughGs(offset);
    TlsSetValue(index, reinterpret_cast<void *>(0x5678));
  }).join();

  EXPECT_NE(static_cast<void *>(NtCurrentTeb()), threadBlock);
  EXPECT_TRUE(blockZero);
  EXPECT_EQ(nullptr, threadValue);
  EXPECT_EQ(nullptr, threadDirect);
  EXPECT_EQ(reinterpret_cast<void *>(0x1234), TlsGetValue(index));
  TlsSetValue(index, nullptr);
}

TEST_F(TlsTest, AllocHandsOutTheLowestFreeIndexAndFreeClearsEveryThreadsSlot) {
  // Each call takes the lowest free index, so three fresh allocations come out in rising order.
  DWORD a = Alloc(), b = Alloc(), c = Alloc();
  ASSERT_LT(a, b);
  ASSERT_LT(b, c);
  ASSERT_TRUE(StandinTlsIsAllocated(b));

  // A second thread stores a value in b and waits while the index is freed.
  HANDLE stored = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE freed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  void *seenAfterFree = reinterpret_cast<void *>(1);
  std::thread other([&] {
    TlsSetValue(b, reinterpret_cast<void *>(0xBBBB));
    SetEvent(stored);
    WaitForSingleObject(freed, INFINITE);
    seenAfterFree = TlsGetValue(b);
  });
  WaitForSingleObject(stored, INFINITE);
  ASSERT_TRUE(TlsSetValue(b, reinterpret_cast<void *>(0xAAAA)));
  ASSERT_TRUE(TlsFree(b));
  // b is already freed, so it is dropped from allocated_ before TearDown.
  allocated_.erase(std::find(allocated_.begin(), allocated_.end(), b));
  SetEvent(freed);
  other.join();
  CloseHandle(stored);
  CloseHandle(freed);

  EXPECT_FALSE(StandinTlsIsAllocated(b));
  EXPECT_EQ(nullptr, TlsGetValue(b));
  EXPECT_EQ(nullptr, seenAfterFree);
  // b is the lowest free index again, so the next allocation reuses it.
  EXPECT_EQ(b, Alloc());
  SetLastError(0);
  // b + 1000 was never allocated; the call fails and sets ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(TlsFree(b + 1000));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST_F(TlsTest, ForcedFailureAndForcedIndex) {
  StandinFailNextTlsAlloc();
  EXPECT_EQ(TLS_OUT_OF_INDEXES, Alloc());
  DWORD next = Alloc();
  // A forced failure affects one call only, so the next allocation succeeds.
  EXPECT_NE(TLS_OUT_OF_INDEXES, next);

  StandinSetNextTlsIndex(70);
  EXPECT_EQ(70u, Alloc());
  EXPECT_TRUE(StandinTlsIsAllocated(70));

  // Reset drops a pending forced result.
  StandinFailNextTlsAlloc();
  StandinReset();
  EXPECT_NE(TLS_OUT_OF_INDEXES, Alloc());
}

TEST_F(TlsTest, LastErrorIsPerThread) {
  SetLastError(11);
  DWORD seen = 0;
  std::thread([&] {
    // A new thread starts with last error 0, and its own SetLastError leaves this thread's 11 in
    // place.
    seen = GetLastError();
    SetLastError(22);
  }).join();
  EXPECT_EQ(0u, seen);
  EXPECT_EQ(11u, GetLastError());
}

TEST_F(TlsTest, ThreadIdsAreDistinctAndStable) {
  DWORD mine = GetCurrentThreadId();
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(0u, mine);
  EXPECT_NE(0u, other);
  EXPECT_NE(mine, other);
  EXPECT_EQ(mine, GetCurrentThreadId());
}

// Fiber-local values as the platform keeps them: the slot's callback gets a thread's value when
// the thread ends (returning or through ExitThread), with the thread's TLS still in place, and
// at FlsFree every live thread's value on the freeing thread; null values are passed over.
struct FlsSeen {
  std::vector<std::pair<void *, DWORD>> calls;  // value, thread that ran the callback
  // The callback reads this TLS index to show that the thread's TLS is still there when it runs.
  DWORD tlsIndex;
  std::vector<void *> tlsAtCallback;
};
// This is a global because the callback receives only the slot value and no context.
FlsSeen *flsSeen;
void WINAPI RecordFlsValue(PVOID value) {
  flsSeen->calls.emplace_back(value, GetCurrentThreadId());
  flsSeen->tlsAtCallback.push_back(TlsGetValue(flsSeen->tlsIndex));
}

DWORD flsSlot;
// Value 1 returns normally, value 2 leaves through ExitThread, and value 0 stores null.
DWORD WINAPI SetFlsAndEnd(LPVOID value) {
  TlsSetValue(flsSeen->tlsIndex, value);
  FlsSetValue(flsSlot, value);
  if (value == reinterpret_cast<void *>(2)) ExitThread(0);
  return 0;
}

TEST_F(TlsTest, FiberLocalCallbacksRunAtThreadEndAndAtFree) {
  FlsSeen seen;
  flsSeen = &seen;
  seen.tlsIndex = Alloc();
  flsSlot = FlsAlloc(RecordFlsValue);
  ASSERT_NE(FLS_OUT_OF_INDEXES, flsSlot);
  for (uintptr_t value : {1, 2, 0}) {
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, SetFlsAndEnd, reinterpret_cast<void *>(value), 0, &id);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    if (value) {
      // After value n (1 or 2) has run, exactly n callbacks have been recorded.
      ASSERT_EQ(size_t(value), seen.calls.size());
      EXPECT_EQ(reinterpret_cast<void *>(value), seen.calls.back().first);
      EXPECT_EQ(id, seen.calls.back().second);
      EXPECT_EQ(reinterpret_cast<void *>(value), seen.tlsAtCallback.back());
    }
  }
  EXPECT_EQ(2u, seen.calls.size());  // a null value has no callback

  // A thread still running and this one: both values at FlsFree, on this thread.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr), set = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread waiting([&] {
    FlsSetValue(flsSlot, reinterpret_cast<void *>(3));
    SetEvent(set);
    WaitForSingleObject(go, INFINITE);
  });
  WaitForSingleObject(set, INFINITE);
  EXPECT_TRUE(FlsSetValue(flsSlot, reinterpret_cast<void *>(4)));
  EXPECT_EQ(reinterpret_cast<void *>(4), FlsGetValue(flsSlot));
  // The list is cleared so that only the callbacks run by FlsFree are counted.
  seen.calls.clear();
  EXPECT_TRUE(FlsFree(flsSlot));
  ASSERT_EQ(2u, seen.calls.size());
  std::vector<void *> values = {seen.calls[0].first, seen.calls[1].first};
  // The values are sorted because the test fixes no order for the two callbacks.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(reinterpret_cast<void *>(3), values[0]);
  EXPECT_EQ(reinterpret_cast<void *>(4), values[1]);
  EXPECT_EQ(GetCurrentThreadId(), seen.calls[0].second);
  EXPECT_EQ(GetCurrentThreadId(), seen.calls[1].second);
  SetEvent(go);
  waiting.join();
  EXPECT_EQ(2u, seen.calls.size());  // freed: nothing more at the thread's end
  // Freeing the same slot a second time fails.
  EXPECT_FALSE(FlsFree(flsSlot));
  CloseHandle(go);
  CloseHandle(set);
}

}  // namespace
