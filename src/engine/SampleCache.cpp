/*
 * Keeps decoded sample files by file identity, holding them only weakly, so a file is read once
 * while anyone holds its data. Load first drops dead entries, then stats the path, and reads the
 * file only on a miss.
 */
#include "engine/SampleCache.h"

#include <sys/stat.h>

#include <cerrno>

#include "formats/SampleFile.h"

TCachedSample TSampleCache::Load(const std::string& path) {
  std::erase_if(entries_, [](const auto& entry) { return entry.second.expired(); });
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return {nullptr, errno == ENOENT || errno == ENOTDIR ? TSampleProblem::NotFound : TSampleProblem::CannotOpen};
  const TKey key{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
  if (const auto found = entries_.find(key); found != entries_.end())
    if (auto held = found->second.lock()) return {std::move(held), TSampleProblem::None};
  auto sample = std::make_shared<TSampleData>();
  const TSampleProblem problem = ReadSampleFile(path, *sample);
  if (problem != TSampleProblem::None) return {nullptr, problem};
  entries_[key] = sample;
  return {std::move(sample), TSampleProblem::None};
}

size_t TSampleCache::HeldCount() const {
  size_t count = 0;
  for (const auto& entry : entries_) count += entry.second.expired() ? 0 : 1;
  return count;
}
