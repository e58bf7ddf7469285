/*
 * Checks the loop document that joins a song engine to loop files on disk. It covers loading with
 * its hooks and error box, New with or without a default loop, the save-changes question, the open
 * and save dialogs, and the five-entry recent list and its settings. It also checks that a failed
 * save keeps the old file whole. Questions answer from a script and file dialogs from queues, and
 * each hook adds an entry to calls so that their order can be compared. Failed saves run in a
 * child process, so giving up root or limiting file size never touches the test process.
 */
#include "frontend/LoopDocument.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>

#include "support/LoopBytes.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;

// Answers the questions from a script and the file dialogs from two more.
class TFileDialogs : public TScriptedDialogs {
 public:
  // Each file dialog takes the next queued choice; an empty queue answers nullopt, which the
  // document takes as a cancelled dialog.
  std::deque<std::optional<std::string>> openChoices, saveChoices;
  // Every set of options shown is kept, so tests can check filters, names and starting folders.
  std::vector<TFileDialogOptions> openAsked, saveAsked;

  std::optional<std::string> OpenFileName(const TFileDialogOptions& options) override {
    openAsked.push_back(options);
    return Take(openChoices);
  }
  std::optional<std::string> SaveFileName(const TFileDialogOptions& options) override {
    saveAsked.push_back(options);
    return Take(saveChoices);
  }

 private:
  static std::optional<std::string> Take(std::deque<std::optional<std::string>>& choices) {
    if (choices.empty()) return std::nullopt;
    auto choice = choices.front();
    choices.pop_front();
    return choice;
  }
};

struct DocumentFixture : ::testing::Test {
  TTempDir dir;
  TRecordingHost host;
  TFileDialogs dialogs;
  // Declared in dependency order: the engine needs host and dialogs, the document needs the
  // engine, and song binds to the engine's song.
  TEngine engine{host, dialogs};
  TLoopDocument doc{engine};
  TSong& song = engine.Song();
  std::vector<std::string> hints, calls;

  void SetUp() override {
    // With the app folder set to the temp folder and its Loops folder created, untitled loops and
    // the first open dialog start in dir/Loops.
    engine.SetAppFolder(dir.path.string());
    engine.CreateInitialSong();
    fs::create_directories(dir.path / "Loops");
    doc.hooks.showHint = [this](const std::string& text) { hints.push_back(text); };
    doc.hooks.beforeLoad = [this] { calls.push_back("beforeLoad"); };
    // Records whether loading succeeded and whether audio is still paused while afterLoad runs.
    doc.hooks.afterLoad = [this](bool loaded) {
      calls.push_back(std::string("afterLoad ") + (loaded ? "1" : "0") +
                      (song.AudioPauseDepth() > 0 ? " paused" : " running"));
    };
    doc.hooks.afterReset = [this] { calls.push_back("afterReset"); };
    doc.hooks.relayout = [this] { calls.push_back("relayout"); };
    doc.hooks.showLoopInfo = [this] { calls.push_back("showLoopInfo"); };
  }

  // A loop file written by a second engine: patterns 1..3 hold steps, six channels.
  std::string MakeLoop(const std::string& name, const std::string& title = "", bool showInfo = false) {
    TRecordingHost h;
    TScriptedDialogs d;
    // A second engine writes the file, so the fixture's engine and song stay untouched.
    TEngine other{h, d};
    other.CreateInitialSong();
    other.Song().AddChannel();
    other.Song().AddChannel();
    for (int p = 1; p <= 3; ++p) other.Song().Channel(0).SetStepMask(p, 0x1111);
    // The sample name on channel 5 gives the reader a sample to look for, so loadSample runs
    // during the load.
    other.Song().Channel(5).sampleFileName = "kick.wav";
    TLoopDocument writer{other};
    writer.Info().title = title;
    writer.Info().showOnOpen = showInfo;
    const std::string path = dir / name;
    EXPECT_TRUE(writer.WriteLoopFile(path)) << writer.LastError();
    return path;
  }
};

TEST_F(DocumentFixture, LoadLoopMakesTheFileCurrentAndTellsTheSongLength) {
  const std::string path = MakeLoop("groove.txp");
  std::string currentWhileLoading;
  // Captures CurrentFile while loading, showing the new path is already current when samples are
  // looked for.
  doc.hooks.loadSample = [&](int, const std::string&) { currentWhileLoading = doc.CurrentFile(); };
  // The song is marked modified, yet LoadLoop asks nothing; that question belongs to
  // AskSaveChanges.
  song.SetModified(true);
  ASSERT_TRUE(doc.LoadLoop(path));
  EXPECT_EQ(currentWhileLoading, path) << "samples are looked for beside the loop being read";
  EXPECT_EQ(song.ChannelCount(), 6);
  EXPECT_FALSE(song.Modified());
  EXPECT_EQ(doc.CurrentFile(), path);
  EXPECT_EQ(doc.Caption(), "groove.txp");
  EXPECT_EQ(doc.RecentFiles()[0], path);
  EXPECT_EQ(hints, std::vector<std::string>{"Loop loaded... (2 patterns)"});
  // The reset happens inside the load, and audio stays paused until afterLoad has run.
  EXPECT_EQ(calls, (std::vector<std::string>{"beforeLoad", "afterReset", "afterLoad 1 paused"}));
  EXPECT_EQ(doc.SaveDialogFileName(), path);
  EXPECT_EQ(doc.OpenDialogFileName(), path);
  // Export and render names keep the loop's folder and name but use their own extension.
  EXPECT_EQ(doc.MidiExportFileName(), dir / "groove.mid");
  EXPECT_EQ(doc.WavRenderFileName(), dir / "groove.wav");
  EXPECT_TRUE(dialogs.asked.empty());

  calls.clear();
  ASSERT_TRUE(doc.LoadLoop(MakeLoop("titled.txp", "Night drive", true)));
  EXPECT_EQ(doc.Caption(), "Night drive") << "a loop's title is its caption";
  EXPECT_EQ(calls.back(), "showLoopInfo");
}

TEST_F(DocumentFixture, LoadFailuresShowTheErrorBox) {
  const std::string good = MakeLoop("good.txp");
  ASSERT_TRUE(doc.LoadLoop(good));
  song.AddChannel();  // an edit: seven channels, modified

  calls.clear();
  EXPECT_FALSE(doc.LoadLoop(dir / "missing.txp"));
  // A file that cannot be opened shows the error box, keeps the current file and skips afterReset.
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"Error while reading the TXP file.\rIt may be corrupted or not existing."});
  EXPECT_EQ(doc.CurrentFile(), good);
  EXPECT_EQ(song.ChannelCount(), 7) << "a file that cannot be opened leaves the song alone";
  EXPECT_TRUE(song.Modified()) << "and its unsaved edits";
  EXPECT_EQ(calls, (std::vector<std::string>{"beforeLoad", "afterLoad 0 paused"}));

  // These bytes do not carry the expected magic: the file opens, so the song ends up reset, while
  // the current file stays the good one.
  WriteBytes(dir / "bad.txp", {'T', 'X', 'h', 'd', 6, 0, 0, 0, 0, 0, 4, 0, 16, 0, 'X', 'X', 'd', 't', 0, 0, 0, 0});
  EXPECT_FALSE(doc.LoadLoop(dir / "bad.txp"));
  EXPECT_EQ(dialogs.asked.size(), 2u);
  EXPECT_EQ(doc.CurrentFile(), good);
  EXPECT_EQ(song.ChannelCount(), 4) << "a file with a wrong magic leaves the song reset";
  EXPECT_FALSE(song.Modified());
  EXPECT_EQ(doc.ReadLoopFile(dir.path.string()), LoopCannotOpen) << "a folder is no loop";
}

TEST_F(DocumentFixture, NewLoadsTheDefaultLoopQuietlyOrResetsTheSong) {
  const std::string before = MakeLoop("before.txp");
  ASSERT_TRUE(doc.LoadLoop(before));
  // Tempo, edited pattern and the loop-patterns extra are set so the test can show New keeps them
  // while it clears the title.
  song.StoreTempo(99);
  song.StoreEditedPattern(7);
  doc.Extras().loopPatterns = true;
  doc.Info().title = "old";
  hints.clear();
  calls.clear();

  doc.NewLoop();
  EXPECT_EQ(song.ChannelCount(), 4);
  EXPECT_EQ(song.Tempo(), 99);
  EXPECT_EQ(song.EditedPattern(), 7);
  EXPECT_TRUE(doc.Extras().loopPatterns);
  EXPECT_EQ(doc.Info().title, "");
  // Without Default/Default.txp, New resets to four channels and names the loop untitled.txp in
  // the Loops folder, a name that never enters the recent list.
  EXPECT_EQ(doc.CurrentFile(), dir / "Loops/untitled.txp");
  EXPECT_EQ(doc.Caption(), "");
  EXPECT_EQ(doc.RecentFiles()[0], before) << "untitled.txp is not a recent file";
  EXPECT_EQ(doc.RecentFiles()[1], "");
  EXPECT_EQ(calls, (std::vector<std::string>{"afterReset", "relayout"}));
  EXPECT_FALSE(song.Modified());

  fs::create_directories(dir.path / "Default");
  // With a default loop present, New loads it without a hint but still names the loop untitled and
  // keeps it out of the recent list.
  fs::copy_file(MakeLoop("x.txp"), dir.path / "Default/Default.txp");
  calls.clear();
  doc.NewLoop();
  EXPECT_EQ(song.ChannelCount(), 6) << "the default loop";
  EXPECT_EQ(doc.CurrentFile(), dir / "Loops/untitled.txp");
  EXPECT_EQ(doc.Caption(), "");
  EXPECT_TRUE(hints.empty()) << "the default loop loads without a message";
  EXPECT_EQ(doc.RecentFiles()[1], "");
  EXPECT_EQ(doc.SaveDialogFileName(), dir / "Loops/untitled.txp");
  EXPECT_FALSE(song.Modified());
}

TEST_F(DocumentFixture, AskSaveChangesSavesOnYesAndNeverLetsAnUnsavedLoopGo) {
  // An unmodified loop gets No without any question.
  EXPECT_EQ(doc.AskSaveChanges(), TDialogAnswer::No);
  EXPECT_TRUE(dialogs.asked.empty()) << "nothing to ask about an unmodified loop";

  const std::string path = MakeLoop("mine.txp");
  ASSERT_TRUE(doc.LoadLoop(path));
  struct Case { TDialogAnswer answer; TDialogAnswer result; bool saved; } cases[] = {
      {TDialogAnswer::No, TDialogAnswer::No, false},
      {TDialogAnswer::Cancel, TDialogAnswer::Cancel, false},
      {TDialogAnswer::Yes, TDialogAnswer::Yes, true},
  };
  for (const auto& c : cases) {
    // Each round writes three bytes to the file and edits a step, so a file longer than three
    // bytes means the Yes answer saved it.
    WriteBytes(path, {'o', 'l', 'd'});
    song.SetStep(0, 1, 0, 1);
    dialogs.asked.clear();
    dialogs.answers = {c.answer};
    EXPECT_EQ(doc.AskSaveChanges(), c.result);
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"Save changes to mine.txp?"});
    EXPECT_EQ(ReadBytes(path).size() > 3, c.saved);
    // No and Cancel leave the song modified; only the save clears the flag.
    EXPECT_EQ(song.Modified(), !c.saved);
  }

  // Yes on a new loop asks for a name; cancelling that keeps the loop.
  doc.NewLoop();
  song.SetStep(0, 1, 0, 1);
  dialogs.answers = {TDialogAnswer::Yes};
  // The save dialog's queue is empty, so it answers nullopt and AskSaveChanges reports Cancel.
  EXPECT_EQ(doc.AskSaveChanges(), TDialogAnswer::Cancel);
  ASSERT_EQ(dialogs.saveAsked.size(), 1u);
  EXPECT_TRUE(song.Modified());
  const int channels = song.ChannelCount();
  dialogs.answers = {TDialogAnswer::Yes};
  // New asks the same question; Yes followed by a cancelled save dialog stops it, so the edited
  // step and the channel count remain.
  doc.NewLoop();
  EXPECT_TRUE(song.GetStep(0, 1, 0)) << "New did not replace the loop";
  EXPECT_EQ(song.ChannelCount(), channels);
}

// An installed program's loops folder is the user's own, not Loops/ of the shipped data.
TEST_F(DocumentFixture, UntitledLoopAndOpenDialogUseTheLoopsFolder) {
  const std::string mine = dir / "home/tamborix/Loops";
  // A loops folder set after the app folder decides where untitled loops and the open dialog go,
  // until a later SetAppFolder moves it to that folder's Loops.
  engine.SetLoopsFolder(mine);
  doc.NewLoop();
  EXPECT_EQ(doc.CurrentFile(), mine + "/untitled.txp");
  EXPECT_EQ(doc.SaveDialogFileName(), mine + "/untitled.txp");
  ASSERT_FALSE(doc.OpenClick());
  EXPECT_EQ(dialogs.openAsked.at(0).initialFolder, mine);
  engine.SetAppFolder(dir / "other");
  EXPECT_EQ(engine.LoopsFolder(), dir / "other/Loops") << "a new application folder brings its own Loops/";
}

TEST_F(DocumentFixture, OpenAndSaveUseTheirDialogs) {
  const std::string first = MakeLoop("first.txp");
  // The first OpenClick opens first.txp, and the queued nullopt makes the second one a cancel.
  dialogs.openChoices = {first, std::nullopt};
  ASSERT_TRUE(doc.OpenClick());
  ASSERT_EQ(dialogs.openAsked.size(), 1u);
  EXPECT_EQ(dialogs.openAsked[0].filter, "Tamborix file (*.txp)|*.txp");
  EXPECT_EQ(dialogs.openAsked[0].defaultExtension, "txp");
  EXPECT_EQ(dialogs.openAsked[0].initialFolder, dir / "Loops");
  EXPECT_EQ(dialogs.openAsked[0].fileName, "");
  EXPECT_FALSE(doc.OpenClick()) << "cancelled";
  // Once a file has been chosen, the open dialog gets that file name and no initial folder.
  EXPECT_EQ(dialogs.openAsked[1].initialFolder, "") << "the dialog starts where the last file was chosen";
  EXPECT_EQ(dialogs.openAsked[1].fileName, first);

  // Save writes a named loop without asking.
  song.SetStep(1, 2, 3, 1);
  ASSERT_TRUE(doc.SaveClick());
  EXPECT_TRUE(dialogs.saveAsked.empty());
  EXPECT_FALSE(song.Modified());

  // Save on an untitled loop is Save as.
  doc.NewLoop();
  song.SetStep(1, 2, 3, 1);
  dialogs.saveChoices = {dir / "second.txp"};
  // The save dialog proposes untitled.txp in the Loops folder, and the chosen file becomes the
  // current file, the caption and the first recent entry.
  ASSERT_TRUE(doc.SaveClick());
  ASSERT_EQ(dialogs.saveAsked.size(), 1u);
  const TFileDialogOptions& save = dialogs.saveAsked[0];
  EXPECT_EQ(save.fileName, dir / "Loops/untitled.txp");
  EXPECT_EQ(save.filter, "Tamborix file (*.txp)|*.txp");
  EXPECT_EQ(save.defaultExtension, "txp");
  EXPECT_TRUE(save.overwritePrompt);
  EXPECT_TRUE(save.hideReadOnly);
  EXPECT_EQ(doc.CurrentFile(), dir / "second.txp");
  EXPECT_EQ(doc.Caption(), "second.txp");
  EXPECT_EQ(doc.RecentFiles()[0], dir / "second.txp");
  EXPECT_FALSE(song.Modified());

  TRecordingHost h;
  TScriptedDialogs d;
  // A fresh engine reads the file back, showing the edited step reached the disk.
  TEngine check{h, d};
  check.CreateInitialSong();
  TLoopDocument reader{check};
  ASSERT_EQ(reader.ReadLoopFile(dir / "second.txp"), LoopRead);
  EXPECT_TRUE(check.Song().GetStep(1, 2, 3));
}

TEST_F(DocumentFixture, RecentFilesHoldFiveDistinctNamesNewestFirst) {
  const auto names = [this] { return std::vector<std::string>(doc.RecentFiles().begin(), doc.RecentFiles().end()); };
  for (const char* f : {"a", "b", "c", "d", "e", "f"}) doc.SetCurrentFile(f);
  // Six names in five slots push out the oldest, a.
  EXPECT_EQ(names(), (std::vector<std::string>{"f", "e", "d", "c", "b"}));
  doc.SetCurrentFile("d");
  // A name already listed moves to the front and is not doubled.
  EXPECT_EQ(names(), (std::vector<std::string>{"d", "f", "e", "c", "b"}));
  doc.SetCurrentFile("b");  // the fifth entry
  EXPECT_EQ(names(), (std::vector<std::string>{"b", "d", "f", "e", "c"}));
  doc.SetCurrentFile("b");
  // Setting the name already in front changes nothing.
  EXPECT_EQ(names(), (std::vector<std::string>{"b", "d", "f", "e", "c"}));

  TMemorySettingsStore settings;
  settings.WriteString("TX SETTINGS/Last Opened 4", "stale");
  TLoopDocument fresh{engine};
  fresh.SetCurrentFile("/loops/one.txp");
  fresh.SaveRecentFiles(settings);
  // Saving writes only filled slots and removes the keys of empty ones, so the stale Last Opened 4
  // goes.
  EXPECT_EQ(settings.values, (std::map<std::string, std::string>{{"TX SETTINGS/Last Opened 0", "/loops/one.txp"}}));
  doc.SaveRecentFiles(settings);
  TLoopDocument restored{engine};
  int rebuilt = 0;
  restored.hooks.recentFilesChanged = [&] { ++rebuilt; };
  restored.LoadRecentFiles(settings);
  EXPECT_EQ(restored.RecentFiles(), doc.RecentFiles());
  // Loading fires recentFilesChanged once for the whole list.
  EXPECT_EQ(rebuilt, 1);

  const std::vector<TRecentMenuItem> items = fresh.RecentMenuItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].caption, "one.txp");
  // The caption is the file name without its folder, and the first item's shortcut is Alt+1.
  EXPECT_EQ(items[0].shortcut, "Alt+1");
}

TEST_F(DocumentFixture, RecentFileItemAsksThenLoads) {
  const std::string one = MakeLoop("one.txp"), two = MakeLoop("two.txp");
  ASSERT_TRUE(doc.LoadLoop(one));
  ASSERT_TRUE(doc.LoadLoop(two));
  song.SetModified(true);
  dialogs.answers = {TDialogAnswer::Cancel, TDialogAnswer::No};
  // Slot 1 holds one.txp; Cancel on the save question leaves two.txp current.
  doc.RecentFileClick(1);
  EXPECT_EQ(doc.CurrentFile(), two);
  // This time No drops the edits and loads one.txp, which moves to the front of the list.
  doc.RecentFileClick(1);
  EXPECT_EQ(doc.CurrentFile(), one);
  EXPECT_EQ(doc.RecentFiles()[0], one);
  EXPECT_EQ(doc.RecentFiles()[1], two);
}

// ---------------------------------------------------------------- failed saves

// What a save attempt left behind, as seen from the process that made it.
struct TSaveOutcome {
  bool saved = false;
  bool modified = false;
  std::string message;
};

// Saves a modified loop to target in a child process, which may first give up root (root
// may write anywhere) or limit the size of the files it writes.
TSaveOutcome SaveInChildProcess(const std::string& target, bool dropRoot, rlim_t fileSizeLimit) {
  int fds[2];
  // Without a pipe the outcome stays default, which the callers' expectations then reject.
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The group changes before the user because, once root is given up, the process can no longer
    // change its group; both move to a fixed non-root id, and a failure ends the child with 2.
    if (dropRoot && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    if (fileSizeLimit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    }
    TRecordingHost host;
    TScriptedDialogs dialogs;
    TEngine engine{host, dialogs};
    engine.CreateInitialSong();
    TLoopDocument doc{engine};
    doc.SetCurrentFile(target);
    engine.Song().SetStep(0, 1, 0, 1);
    const bool saved = doc.SaveClick();
    // The report is two digits, saved then modified (to_string of a bool gives 0 or 1), followed
    // by the last question asked, if any.
    const std::string report = std::to_string(saved) + std::to_string(engine.Song().Modified()) +
                               (dialogs.asked.empty() ? "" : dialogs.asked.back());
    const bool written = write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // test process; status 3 marks a short write to the pipe.
    _exit(written ? 0 : 3);
  }
  // The parent closes its copy of the write end, so read returns 0 once the child's end is closed
  // when it exits.
  close(fds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save in the child did not report";
  // A report shorter than two characters gives the default outcome, which the callers'
  // expectations reject.
  if (report.size() < 2) return {};
  return {report[0] == '1', report[1] == '1', report.substr(2)};
}

TEST(FailedSave, KeepsTheOldFileReportsTheReasonAndStaysModified) {
  TTempDir dir;
  // Others get read and search rights on the temp folder, so a child that gave up root can still
  // reach the case folders.
  fs::permissions(dir.path, fs::perms(0755));
  const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'l', 'o', 'o', 'p'};

  struct Case {
    const char* what;
    const char* folder;
    fs::perms folderMode;
    bool othersFile;  // the old file must belong to another user: only root can set that up
    bool dropRoot;
    rlim_t fileSizeLimit;
    const char* reason;
  } cases[] = {
      {"read-only folder", "readonly", fs::perms(0555), false, true, RLIM_INFINITY, "Permission denied"},
      {"another user's file in a shared folder", "shared", fs::perms(01777), true, true, RLIM_INFINITY,
       "Permission denied"},  // refused before anything is written: the file is not ours to write
      {"a write that fails halfway", "full", fs::perms(0755), false, false, 64, "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // As root, the old file is written by root and the child then gives up root, so the file
    // belongs to another user.
    if (c.othersFile && geteuid() != 0) continue;
    const fs::path folder = dir.path / c.folder;
    fs::create_directory(folder);
    WriteBytes((folder / "loop.txp").string(), old);
    // The mode is set after the old file is written, so the file exists even in the read-only
    // folder.
    fs::permissions(folder, c.folderMode);
    const TSaveOutcome outcome = SaveInChildProcess((folder / "loop.txp").string(), c.dropRoot, c.fileSizeLimit);
    EXPECT_FALSE(outcome.saved);
    EXPECT_TRUE(outcome.modified);
    EXPECT_EQ(outcome.message, std::string("Error while writing the TXP file.\r") + c.reason);
    EXPECT_EQ(ReadBytes((folder / "loop.txp").string()), old);
    // Owner rights come back before the folder is listed, so it can be read and later removed.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1) << "no temporary file left";
  }

  // A folder in the target's place cannot be replaced by a file.
  fs::create_directory(dir.path / "taken.txp");
  WriteBytes(dir / "taken.txp/inside", old);
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  engine.CreateInitialSong();
  TLoopDocument doc{engine};
  engine.Song().SetStep(0, 1, 0, 1);
  // WriteLoopFile returns false with the system error text in LastError, while the song stays
  // modified and the folder's content is untouched.
  EXPECT_FALSE(doc.WriteLoopFile(dir / "taken.txp"));
  EXPECT_EQ(doc.LastError(), "Is a directory");
  EXPECT_TRUE(engine.Song().Modified());
  EXPECT_EQ(ReadBytes(dir / "taken.txp/inside"), old);
}

TEST(SafeSave, ReplacesThroughLinksAndKeepsPermissions) {
  TTempDir dir;
  WriteBytes(dir / "real.txp", {'o', 'l', 'd'});
  fs::permissions(dir / "real.txp", fs::perms(0640));
  fs::create_symlink("real.txp", dir / "link.txp");
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  engine.CreateInitialSong();
  TLoopDocument doc{engine};
  // Writing through a symlink replaces the linked file's content, the link stays a link, and the
  // file keeps its 0640 mode.
  ASSERT_TRUE(doc.WriteLoopFile(dir / "link.txp")) << doc.LastError();
  EXPECT_TRUE(fs::is_symlink(dir / "link.txp"));
  // BuildLoopImage gives the exact bytes WriteLoopFile is expected to write.
  EXPECT_EQ(ReadBytes(dir / "real.txp"), BuildLoopImage(engine.Song(), engine.Playlist(), doc.Extras()));
  EXPECT_EQ(fs::status(dir / "real.txp").permissions(), fs::perms(0640));
}

TEST_F(DocumentFixture, FailedSaveAsKeepsTheLoopWhereItWas) {
  const std::string path = MakeLoop("home.txp");
  ASSERT_TRUE(doc.LoadLoop(path));
  song.SetStep(0, 1, 0, 1);
  fs::create_directory(dir.path / "occupied.txp");
  dialogs.saveChoices = {dir / "occupied.txp"};
  // When the chosen file cannot be written, Save as shows the error box and keeps the old current
  // file, the recent list and the modified flag.
  EXPECT_FALSE(doc.SaveAsClick());
  EXPECT_EQ(dialogs.asked.back(), "Error while writing the TXP file.\rIs a directory");
  EXPECT_EQ(doc.CurrentFile(), path);
  EXPECT_EQ(doc.RecentFiles()[0], path);
  EXPECT_TRUE(song.Modified());
}

}  // namespace
