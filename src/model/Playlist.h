#pragma once
// The playlist: 512 bars, each the patterns that play together for one pass of 16 steps.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/SongModel.h"

constexpr int kPlaylistBars = 512;

// The patterns that play together. Fixed capacity, so that filling it on the mix thread
// never allocates.
class TPatternList {
 public:
  void Clear() { count_ = 0; }
  void Assign(std::initializer_list<int> patterns) {
    Clear();
    for (int p : patterns) Add(p);
  }
  void Assign(const std::vector<int16_t>& patterns) {
    Clear();
    for (int p : patterns) Add(p);
  }
  void Add(int pattern) {
    if (count_ < items_.size()) items_[count_++] = static_cast<int16_t>(pattern);
  }
  int Count() const { return static_cast<int>(count_); }
  bool Empty() const { return count_ == 0; }
  int operator[](int i) const { return items_[static_cast<size_t>(i)]; }
  const int16_t* begin() const { return items_.data(); }
  const int16_t* end() const { return items_.data() + count_; }
  bool operator==(const TPatternList& other) const {
    return count_ == other.count_ && std::equal(begin(), end(), other.begin());
  }

 private:
  std::array<int16_t, kPatternCount> items_{};
  size_t count_ = 0;
};

struct TPlaylistNotifications {
  std::function<void(int bar, int pattern)> cellChanged;
  std::function<void()> barsChanged;        // inserted, deleted or cleared
  std::function<void(int oldRow, int newRow)> loopBackChanged;
  std::function<void(int row)> cursorChanged;
};

class TPlaylist {
 public:
  explicit TPlaylist(TSong& song);

  bool PlaylistIsEmpty() const;
  // Fills list with the patterns at position n and returns the first of them.
  int PatternsAtPosition(int n, TPatternList& list) const;
  // n, or the loop-back row when nothing is left to play from n on.
  int WrapPosition(int n) const;
  int SongLength() const;

  // row = bar + 1, as in the playlist grid.
  void SetPlaylistCell(int pattern, int row, bool on);
  bool CellIsSet(int pattern, int bar) const;
  const std::vector<int16_t>& Bar(int bar) const { return bars_.at(static_cast<size_t>(bar)); }
  void Clear();
  void InsertBar(int row);  // "Ins bar"
  void DeleteBar(int row);  // "Del bar"
  // "&Insert pattern in playlist": adds the edited pattern at the cursor, then steps down.
  // With the window hidden the cursor first goes to the bar after the song's end.
  void InsertPatternInPlaylist(bool windowVisible);

  int LoopBackRow() const { return loopBackRow_; }
  void SetLoopBackRow(int bar);
  int CursorRow() const { return cursorRow_; }
  void SetCursorRow(int row);

  TPlaylistNotifications notify;

 private:
  int LastFilledBar() const;  // -1 when all are empty

  TSong& song_;
  std::array<std::vector<int16_t>, kPlaylistBars> bars_;
  int loopBackRow_ = 0;
  int cursorRow_ = 1;
};
