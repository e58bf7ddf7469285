/*
 * Holds, for each bar, the patterns that play together, and answers the mixer's questions about
 * positions, wrap-around and length. With every bar empty, position n plays pattern n + 1 alone.
 * Edits change bars_ under the song lock, which the mixer also reads under, and call the notify
 * callbacks only after releasing it. Rows count from 1, bars from 0.
 */
#include "model/Playlist.h"

#include <algorithm>

TPlaylist::TPlaylist(TSong& song) : song_(song) {}

bool TPlaylist::PlaylistIsEmpty() const { return LastFilledBar() < 0; }

int TPlaylist::LastFilledBar() const {
  for (int bar = kPlaylistBars - 1; bar >= 0; --bar)
    if (!bars_[static_cast<size_t>(bar)].empty()) return bar;
  return -1;
}

// Position 3 of an empty playlist gives pattern 4. An empty or out-of-range bar of a filled
// playlist gives the silent pattern 0, so list is never empty and list[0] exists.
int TPlaylist::PatternsAtPosition(int n, TPatternList& list) const {
  if (PlaylistIsEmpty()) {
    list.Assign({n + 1});
  } else if (n < 0 || n >= kPlaylistBars || bars_[static_cast<size_t>(n)].empty()) {
    list.Assign({0});  // the silent pattern
  } else {
    list.Assign(bars_[static_cast<size_t>(n)]);
  }
  return list[0];
}

int TPlaylist::WrapPosition(int n) const {
  if (PlaylistIsEmpty()) return song_.PatternIsEmpty(n + 1) ? loopBackRow_ : n;
  return n <= LastFilledBar() ? n : loopBackRow_;
}

int TPlaylist::SongLength() const {
  if (PlaylistIsEmpty()) {
    // Counts the used patterns from pattern 2 up to the first empty one: with 2 and 3 used and 4
    // empty, this is 2.
    int length = 0;
    while (length + 2 <= kLastPattern && !song_.PatternIsEmpty(length + 2)) ++length;
    return length;
  }
  // This is the last filled bar's index, so a playlist using only bar 0 has length 0.
  return std::max(LastFilledBar(), 0);
}

bool TPlaylist::CellIsSet(int pattern, int bar) const {
  if (bar < 0 || bar >= kPlaylistBars) return false;
  const auto& list = bars_[static_cast<size_t>(bar)];
  return std::find(list.begin(), list.end(), pattern) != list.end();
}

void TPlaylist::SetPlaylistCell(int pattern, int row, bool on) {
  const int bar = row - 1;
  if (bar < 0 || bar >= kPlaylistBars || pattern < kFirstPattern || pattern > kLastPattern) return;
  bool changed = false;
  {
    // The mixer reads bars under the song lock; a growing list may move in memory.
    TSongLock lock(song_.Lock());
    auto& list = bars_[static_cast<size_t>(bar)];
    auto it = std::find(list.begin(), list.end(), pattern);
    if (on && it == list.end()) {
      list.push_back(static_cast<int16_t>(pattern));
      changed = true;
    } else if (!on && it != list.end()) {
      list.erase(it);
      changed = true;
    }
  }
  // Adding a pattern that is already there, or removing one that is absent, changes nothing and
  // notifies nothing.
  if (changed && notify.cellChanged) notify.cellChanged(bar, pattern);
}

void TPlaylist::Clear() {
  {
    TSongLock lock(song_.Lock());
    for (auto& list : bars_) list.clear();
  }
  if (notify.barsChanged) notify.barsChanged();
}

void TPlaylist::InsertBar(int row) {
  const int bar = row - 1;
  if (bar < 0 || bar >= kPlaylistBars) return;
  {
    TSongLock lock(song_.Lock());
    bars_.back().clear();
    // The cleared last bar rotates to bar, so every later bar moves down one and the old last
    // bar's content is lost.
    std::rotate(bars_.begin() + bar, bars_.end() - 1, bars_.end());
  }
  if (notify.barsChanged) notify.barsChanged();
}

void TPlaylist::DeleteBar(int row) {
  const int bar = row - 1;
  if (bar < 0 || bar >= kPlaylistBars) return;
  {
    TSongLock lock(song_.Lock());
    bars_[static_cast<size_t>(bar)].clear();
    // The cleared bar rotates to the end and becomes an empty last bar.
    std::rotate(bars_.begin() + bar, bars_.begin() + bar + 1, bars_.end());
  }
  if (notify.barsChanged) notify.barsChanged();
}

void TPlaylist::InsertPatternInPlaylist(bool windowVisible) {
  if (!windowVisible) {
    int i = kPlaylistBars - 1;
    while (i > 0 && bars_[static_cast<size_t>(i - 1)].empty()) --i;
    // Bar i - 1 is the last filled one (or i = 0); the cursor goes to bar i, grid row i + 1.
    SetCursorRow(i + 1);
  }
  SetPlaylistCell(song_.EditedPattern(), cursorRow_, true);
  if (cursorRow_ <= kPlaylistBars - 2) SetCursorRow(cursorRow_ + 1);
}

void TPlaylist::SetLoopBackRow(int bar) {
  bar = ClampInt(bar, 0, kPlaylistBars - 1);
  const int old = loopBackRow_;
  loopBackRow_ = bar;
  if (old != bar && notify.loopBackChanged) notify.loopBackChanged(old, bar);
}

void TPlaylist::SetCursorRow(int row) {
  // cursorChanged fires even when the row stays the same.
  cursorRow_ = ClampInt(row, 1, kPlaylistBars);
  if (notify.cursorChanged) notify.cursorChanged(cursorRow_);
}
