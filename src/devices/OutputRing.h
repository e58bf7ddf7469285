#pragma once
// The hand-over between the mix thread and the device callback: a single-producer
// single-consumer byte queue. Positions are 64-bit byte counts that only grow; the storage
// is a power of two long, so a position finds its byte through a mask. The consumer (the
// device callback) never waits, never allocates and never frees; only the producer (the mix
// thread, or whoever holds the song lock inside an audio pause) writes or replaces storage.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TOutputRing {
 public:
  TOutputRing() = default;
  ~TOutputRing();
  TOutputRing(const TOutputRing&) = delete;
  TOutputRing& operator=(const TOutputRing&) = delete;

  // ---- producer side
  // Makes room for at least `bytes` queued at once. Growing replaces the storage; what was
  // queued then plays as silence.
  void Reserve(uint64_t bytes);
  void Release();  // frees the storage; only once the consumer can no longer run
  uint64_t Capacity() const;
  // Written and not yet taken, counting what a pending Discard drops as gone.
  uint64_t Queued() const;
  // Room for the producer: the consumer may still be reading what it has not yet taken.
  uint64_t Room() const;
  void Append(const uint8_t* data, uint64_t bytes);  // at most Room() bytes
  void AppendSilence(uint64_t bytes);
  // The consumer drops everything written so far before its next read.
  void Discard();
  uint64_t WritePosition() const { return writePosition_.load(std::memory_order_relaxed); }

  // ---- consumer side
  // Copies what is there, up to `bytes`; returns how many were copied and, in `left`, how
  // many stay queued after them.
  uint64_t Take(uint8_t* out, uint64_t bytes, uint64_t& left);
  uint64_t ReadPosition() const { return readPosition_.load(std::memory_order_acquire); }

 private:
  struct TStorage {
    explicit TStorage(uint64_t size) : mask(size - 1), bytes(size, 0) {}
    uint64_t mask;
    std::vector<uint8_t> bytes;
  };
  void Copy(TStorage& storage, uint64_t position, const uint8_t* data, uint64_t bytes);

  // Each index on a cache line of its own, so the two threads do not bounce one line.
  alignas(64) std::atomic<uint64_t> writePosition_{0};    // producer
  alignas(64) std::atomic<uint64_t> readPosition_{0};     // consumer
  alignas(64) std::atomic<uint64_t> discardPosition_{0};  // producer's request to the consumer
  alignas(64) std::atomic<TStorage*> storage_{nullptr};
  // The storage the consumer is reading, if any: the producer frees a replaced storage only
  // once the consumer has let go of it.
  alignas(64) std::atomic<TStorage*> inUse_{nullptr};
  std::vector<std::unique_ptr<TStorage>> retired_;  // replaced while the consumer held it
};
