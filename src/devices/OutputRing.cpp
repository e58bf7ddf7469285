/*
 * Moves audio bytes from one producer to one consumer through storage that can be swapped while
 * the consumer runs. The producer appends at writePosition_ and requests drops through
 * discardPosition_, which the consumer folds into readPosition_ on its next Take. Reserve and Take
 * hand over storage through inUse_: Take announces the storage it will read and checks it again,
 * and Reserve frees an old storage only after that mark has moved.
 */
#include "devices/OutputRing.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

TOutputRing::~TOutputRing() { Release(); }

uint64_t TOutputRing::Capacity() const {
  const TStorage* storage = storage_.load(std::memory_order_relaxed);
  // Zero until the first Reserve.
  return storage ? storage->mask + 1 : 0;
}

void TOutputRing::Reserve(uint64_t bytes) {
  if (bytes <= Capacity()) return;
  // Rounded up to a power of two of at least 64: 1000 bytes gives 1024, 10 gives 64.
  auto fresh = std::make_unique<TStorage>(std::bit_ceil(std::max<uint64_t>(bytes, 64)));
  // What the consumer has not taken yet lives in the old storage: drop it.
  Discard();
  TStorage* old = storage_.exchange(fresh.release(), std::memory_order_seq_cst);
  if (!old) return;
  // The consumer marks the storage it reads before checking that it is still current, so
  // once the mark is elsewhere the old storage is never touched again. A callback lasts a
  // device period; if it does not let go in time, keep the storage until Release.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (inUse_.load(std::memory_order_seq_cst) == old && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  // Still held after the wait: retired_ keeps it alive until Release.
  if (inUse_.load(std::memory_order_seq_cst) == old)
    retired_.emplace_back(old);
  else
    delete old;
}

void TOutputRing::Release() {
  delete storage_.exchange(nullptr, std::memory_order_seq_cst);
  // Retired storages are freed here too, which is why Release waits until the consumer can no
  // longer run.
  retired_.clear();
}

uint64_t TOutputRing::Queued() const {
  const uint64_t write = writePosition_.load(std::memory_order_relaxed);
  // A pending Discard counts as already read: write 5000, read 3000 and discard 4000 give 1000
  // queued.
  const uint64_t read = std::max(readPosition_.load(std::memory_order_acquire),
                                 discardPosition_.load(std::memory_order_relaxed));
  // The min keeps the result at zero instead of wrapping if the read were past the write.
  return write - std::min(read, write);
}

uint64_t TOutputRing::Room() const {
  const uint64_t write = writePosition_.load(std::memory_order_relaxed);
  // Discard is ignored here: discarded bytes still occupy storage until the consumer's next Take
  // moves readPosition_. With capacity 1024, write 1500 and read 1000, the room is 524.
  const uint64_t read = readPosition_.load(std::memory_order_acquire);
  const uint64_t capacity = Capacity();
  return write - read >= capacity ? 0 : capacity - (write - read);
}

void TOutputRing::Copy(TStorage& storage, uint64_t position, const uint8_t* data, uint64_t bytes) {
  const uint64_t size = storage.mask + 1;
  const uint64_t start = position & storage.mask;
  // Splits at the end of storage; with size 1024 and position 2000, 48 bytes go at offset 976 and
  // the rest at 0. The byte count must not exceed the size.
  const uint64_t first = std::min(bytes, size - start);
  uint8_t* base = storage.bytes.data();
  // A null source writes silence.
  if (data) {
    std::memcpy(base + start, data, first);
    std::memcpy(base, data + first, bytes - first);
  } else {
    std::memset(base + start, 0, first);
    std::memset(base, 0, bytes - first);
  }
}

void TOutputRing::Append(const uint8_t* data, uint64_t bytes) {
  TStorage* storage = storage_.load(std::memory_order_relaxed);
  // A block that does not fit is dropped whole, never written in part.
  if (!storage || bytes > Room()) return;
  const uint64_t write = writePosition_.load(std::memory_order_relaxed);
  Copy(*storage, write, data, bytes);
  // The release store publishes the bytes before the consumer can see the new position.
  writePosition_.store(write + bytes, std::memory_order_release);
}

void TOutputRing::AppendSilence(uint64_t bytes) { Append(nullptr, bytes); }

void TOutputRing::Discard() {
  // The consumer takes nothing written before this point.
  discardPosition_.store(writePosition_.load(std::memory_order_relaxed), std::memory_order_release);
}

uint64_t TOutputRing::Take(uint8_t* out, uint64_t bytes, uint64_t& left) {
  TStorage* storage = storage_.load(std::memory_order_seq_cst);
  while (true) {
    // Mark first, then read storage_ again: if Reserve swapped it in between, retry with the new
    // one, so Reserve never sees a stale mark on the storage it is about to free.
    inUse_.store(storage, std::memory_order_seq_cst);
    TStorage* current = storage_.load(std::memory_order_seq_cst);
    if (current == storage) break;
    storage = current;
  }
  left = 0;
  if (!storage) {
    inUse_.store(nullptr, std::memory_order_release);
    return 0;
  }
  uint64_t read = readPosition_.load(std::memory_order_relaxed);
  // Applies a pending Discard: the read jumps forward to where the drop was requested.
  read = std::max(read, discardPosition_.load(std::memory_order_acquire));
  const uint64_t write = writePosition_.load(std::memory_order_acquire);
  const uint64_t queued = write - std::min(read, write);
  const uint64_t taken = std::min(bytes, queued);
  const uint64_t start = read & storage->mask;
  const uint64_t first = std::min(taken, storage->mask + 1 - start);
  std::memcpy(out, storage->bytes.data() + start, first);
  std::memcpy(out + first, storage->bytes.data(), taken - first);
  // Storing the new read also commits the discard.
  readPosition_.store(read + taken, std::memory_order_release);
  inUse_.store(nullptr, std::memory_order_release);
  // Asked for 512 with 300 queued, 300 are taken and left is 0.
  left = queued - taken;
  return taken;
}
