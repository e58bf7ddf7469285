#pragma once
// One loop in memory and everything that plays it. The desktop window, the command-line
// tool and each test own one.

#include <string>

#include "sequencer/DialogService.h"
#include "sequencer/HostLink.h"
#include "sequencer/Playlist.h"
#include "sequencer/SongModel.h"

class TEngine {
 public:
  TEngine(THostLink& host, TDialogService& dialogs);
  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;
  ~TEngine();

  TSong& Song() { return song_; }
  const TSong& Song() const { return song_; }
  TPlaylist& Playlist() { return playlist_; }
  const TPlaylist& Playlist() const { return playlist_; }
  THostLink& Host() { return host_; }
  TDialogService& Dialogs() { return dialogs_; }

  // The song as the program starts: four channels, tempo 140, pattern 1, an empty playlist.
  void CreateInitialSong();

 private:
  THostLink& host_;
  TDialogService& dialogs_;
  TSong song_;
  TPlaylist playlist_{song_};
};
