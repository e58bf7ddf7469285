// The queue between the mix thread and the device callback: every byte arrives once, in
// order, whatever the two sides' chunk sizes; a discard drops exactly what was written;
// growing the storage under a running consumer is safe.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "devices/OutputRing.h"

namespace {

uint8_t ByteAt(uint64_t position) { return static_cast<uint8_t>((position * 131) ^ (position >> 8)); }

TEST(OutputRing, WrapsAroundTheStorageAndKeepsTheOrder) {
  TOutputRing ring;
  ring.Reserve(100);
  ASSERT_EQ(ring.Capacity(), 128u) << "a power of two";
  uint64_t written = 0, read = 0;
  std::vector<uint8_t> chunk(128), out(128);
  for (int round = 0; round < 50; ++round) {
    const uint64_t n = 37 + round % 60;  // crosses the end of the storage again and again
    ASSERT_LE(n, ring.Room());
    for (uint64_t i = 0; i < n; ++i) chunk[i] = ByteAt(written + i);
    ring.Append(chunk.data(), n);
    written += n;
    EXPECT_EQ(ring.Queued(), written - read);
    uint64_t left = 0;
    const uint64_t taken = ring.Take(out.data(), 128, left);
    ASSERT_EQ(taken, n);
    EXPECT_EQ(left, 0u);
    for (uint64_t i = 0; i < taken; ++i) ASSERT_EQ(out[i], ByteAt(read + i)) << "position " << read + i;
    read += taken;
  }
  EXPECT_EQ(ring.ReadPosition(), read) << "64-bit positions only grow";
}

TEST(OutputRing, AppendBeyondTheRoomIsRefusedAndTakeStopsAtWhatIsThere) {
  TOutputRing ring;
  ring.Reserve(64);
  std::vector<uint8_t> bytes(65, 7), out(80, 0xAA);
  ring.Append(bytes.data(), 65);
  EXPECT_EQ(ring.Queued(), 0u);
  ring.Append(bytes.data(), 40);
  EXPECT_EQ(ring.Room(), 24u);
  uint64_t left = 0;
  EXPECT_EQ(ring.Take(out.data(), 30, left), 30u);
  EXPECT_EQ(left, 10u);
  std::fill(out.begin(), out.end(), 0xAA);
  EXPECT_EQ(ring.Take(out.data(), 80, left), 10u);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(out[10], 0xAA) << "nothing written past what was there";
}

TEST(OutputRing, DiscardDropsWhatWasWrittenBeforeIt) {
  TOutputRing ring;
  ring.Reserve(64);
  std::vector<uint8_t> old(20, 1), fresh(8, 2), out(64, 0);
  ring.Append(old.data(), 20);
  ring.Discard();
  EXPECT_EQ(ring.Queued(), 0u);
  EXPECT_EQ(ring.Room(), 44u) << "the consumer may still be reading the dropped bytes";
  ring.AppendSilence(4);
  ring.Append(fresh.data(), 8);
  uint64_t left = 0;
  ASSERT_EQ(ring.Take(out.data(), 64, left), 12u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 12),
            (std::vector<uint8_t>{0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(ring.Room(), 64u);
}

// A producer and a consumer on two threads, with the producer growing the storage now and
// then: the consumer sees an unbroken sequence, except that a growth drops what was queued.
TEST(OutputRing, ConcurrentProducerAndConsumerSeeOneUnbrokenSequence) {
  TOutputRing ring;
  ring.Reserve(256);
  constexpr uint64_t kTotal = 4'000'000;
  std::atomic<bool> done{false};
  std::atomic<uint64_t> mismatches{0}, received{0};
  std::thread consumer([&] {
    std::mt19937 random(2);
    std::vector<uint8_t> out(512);
    uint64_t expected = 0;
    while (!done.load(std::memory_order_acquire) || ring.Queued() > 0) {
      uint64_t left = 0;
      const uint64_t taken = ring.Take(out.data(), 1 + random() % 512, left);
      // A growth's discard moves the read position on: follow it.
      if (taken > 0) expected = ring.ReadPosition() - taken;
      for (uint64_t i = 0; i < taken; ++i)
        if (out[i] != ByteAt(expected + i)) mismatches.fetch_add(1, std::memory_order_relaxed);
      received.fetch_add(taken, std::memory_order_relaxed);
    }
  });
  std::mt19937 random(1);
  std::vector<uint8_t> chunk(1024);
  uint64_t written = 0;
  int growths = 0;
  while (written < kTotal) {
    if (random() % 5000 == 0 && ring.Capacity() < 65536) {
      ring.Reserve(ring.Capacity() * 2);
      ++growths;
      written = ring.WritePosition();
    }
    const uint64_t n = std::min<uint64_t>(1 + random() % 1024, ring.Room());
    for (uint64_t i = 0; i < n; ++i) chunk[i] = ByteAt(written + i);
    ring.Append(chunk.data(), n);
    written += n;
    if (n == 0) std::this_thread::yield();
  }
  done.store(true, std::memory_order_release);
  consumer.join();
  EXPECT_EQ(mismatches.load(), 0u);
  EXPECT_GT(received.load(), kTotal / 2);
  EXPECT_GT(growths, 0);
}

}  // namespace
