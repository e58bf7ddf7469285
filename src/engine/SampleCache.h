#pragma once
// Decoded sample files, shared by every channel that names the same file: a long sample
// named by eight channels is read and decoded once and held once. An entry lives as long
// as a channel (or anyone else) holds its sample.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "model/SampleData.h"

struct TCachedSample {
  std::shared_ptr<const TSampleData> sample;  // empty when the file could not be read
  TSampleProblem problem = TSampleProblem::None;
};

class TSampleCache {
 public:
  // The decoded file at path: the one already held when the same file (device, inode,
  // size and modification time) was read before, else read now.
  TCachedSample Load(const std::string& path);
  // Files held now (entries no one holds any more are dropped on the next Load).
  size_t HeldCount() const;

 private:
  using TKey = std::tuple<dev_t, ino_t, int64_t, int64_t, int64_t>;  // device, inode, size, mtime s, ns
  std::map<TKey, std::weak_ptr<const TSampleData>> entries_;
};
