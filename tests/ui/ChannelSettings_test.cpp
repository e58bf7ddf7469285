// The channel settings window driven by mouse and keys: what each control stores in the
// channel, clamping and refusals, the recent files, favourites, Page Up/Down, and the MIDI
// it sends.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <sndfile.h>

#include "UiTestSupport.h"
#include "engine/Engine.h"
#include "support/RecordingMidiOut.h"
#include "support/TestHost.h"
#include "support/WaveFixtures.h"
#include "ui/channelsettings/ChannelSettingsLink.h"
#include "ui/channelsettings/ChannelSettingsWindow.h"
#include "ui/channelsettings/SampleOpenDialog.h"
#include "ui/controls/Knob.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/ImageButton.h"
#include "ui/panels/ChannelRow.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/services/QtSettingsStore.h"
#include "ui/skin/Style.h"

namespace {

// Each test gets its own engine, which records MIDI and dialogs, and its own settings file in a
// temporary folder. `midi` is declared before `engine` so that it takes the raw pointer before the
// engine's constructor moves `midiOwned` away.
struct SettingsFixture : ::testing::Test {
  TTempDir dir;
  TRecordingHost host;
  TScriptedDialogs dialogs;
  std::unique_ptr<TRecordingMidiOut> midiOwned = std::make_unique<TRecordingMidiOut>();
  TRecordingMidiOut* midi = midiOwned.get();
  TEngine engine{host, dialogs, std::move(midiOwned)};
  TSong& song = engine.Song();
  // The settings file lives in the test's own folder, so every test starts with an empty store.
  TQtSettingsStore settings{QString::fromStdString(dir / "settings.ini")};
  std::unique_ptr<TChannelSettingsWindow> window;

  // Channel 1 is shown for every test. If the window is never exposed, the assertion ends the test
  // before any widget is used.
  void SetUp() override {
    engine.CreateInitialSong();
    window = std::make_unique<TChannelSettingsWindow>(engine, settings);
    window->ShowForChannel(1, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Records a failure that names the missing object, rather than stopping the test.
  template <typename T>
  T* Find(const char* name) {
    T* w = window->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Switches the tab widget to the page that holds `w`, so the widget is visible before it
  // receives input. For a widget on no page, the current tab stays as it was.
  void ShowPageOf(QWidget* w) {
    auto* pages = Find<QTabWidget>("SettingsPageControl");
    for (int i = 0; i < pages->count(); ++i)
      if (pages->widget(i)->isAncestorOf(w)) pages->setCurrentIndex(i);
  }
  // Ctrl+A selects the old text, then the new text is typed one character at a time, so each
  // prefix ("4" before "42") may be stored along the way.
  void Type(const char* name, const QString& text) {
    auto* box = Find<QLineEdit>(name);
    ShowPageOf(box);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }
  // The whole text at once (a paste), so that no shorter prefix is stored on the way.
  void Paste(const char* name, const QString& text) {
    auto* box = Find<QLineEdit>(name);
    ShowPageOf(box);
    box->setFocus();
    // The clipboard is filled before Ctrl+V so that the paste inserts exactly `text`.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  }
  void Click(const char* name) {
    auto* w = Find<QWidget>(name);
    ShowPageOf(w);
    // The click lands 6 pixels in from the left edge, halfway down.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
  }
  // Presses at the centre, moves straight up by `pixels` and releases there, giving a vertical
  // drag of that size.
  void DragUp(const char* name, int pixels) {
    auto* w = Find<QWidget>(name);
    ShowPageOf(w);
    const QPoint centre(w->width() / 2, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(w, centre - QPoint(0, pixels));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, centre - QPoint(0, pixels));
  }
  std::string WriteSample(const std::string& name) {
    const std::string path = dir / name;
    // 2000 frames of a 440 Hz sine at half amplitude, as stereo 16-bit 44.1 kHz wave data.
    EXPECT_TRUE(WriteWave(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, SineFrames(2000, 2, 44100, 440, 0.5)));
    return path;
  }
};

TEST_F(SettingsFixture, EachControlStoresItsValueInTheShownChannel) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<int(const TChannel&)> read;
    int expected;
    bool modifies = true;  // a refused stretch leaves the loop as it was; a refused note does not
  };
  // The cases run in order on the same channel, so each one can rely on the ones before it. The
  // refused note 200 still expects the 42 typed earlier, and the refused stretch still expects 16.
  // Echoes are clamped to 1..9: 12 gives 9 and 0 gives 1.
  const Case cases[] = {
      {"note", [&] { Type("NoteSelect", "42"); }, [](const TChannel& c) { return int(c.drumNote); }, 42},
      {"note out of range is refused", [&] { Paste("NoteSelect", "200"); }, [](const TChannel& c) { return int(c.drumNote); }, 42},
      {"patch", [&] { Type("PatchSelect", "33"); }, [](const TChannel& c) { return int(c.midiProgram); }, 33},
      {"bank", [&] { Type("BankSelect", "5"); }, [](const TChannel& c) { return int(c.midiBank); }, 5},
      {"echoes 12 -> 9", [&] { Type("EchoSelect", "12"); }, [](const TChannel& c) { return c.echoes; }, 9},
      {"echoes 0 -> 1", [&] { Type("EchoSelect", "0"); }, [](const TChannel& c) { return c.echoes; }, 1},
      {"stretch", [&] { Type("StretchSelect", "16"); }, [](const TChannel& c) { return c.stretch; }, 16},
      {"stretch 200 refused", [&] { Paste("StretchSelect", "200"); }, [](const TChannel& c) { return c.stretch; }, 16, false},
      {"cut group", [&] { Type("CutSelect", "7"); }, [](const TChannel& c) { return c.sample.cutGroup; }, 7},
      {"cut by group", [&] { Type("CutBySelect", "8"); }, [](const TChannel& c) { return c.sample.cutByGroup; }, 8},
      {"fade", [&] { Click("FadeBox"); }, [](const TChannel& c) { return int(c.fadeLeftToRight); }, 1},
      {"reverse", [&] { Click("ReverseSampleBox"); }, [](const TChannel& c) { return int(c.reverseSample); }, 1},
      {"shuffled", [&] { Click("ShuffleBox"); }, [](const TChannel& c) { return int(c.delayFollowsShuffle); }, 1},
      {"pitchable", [&] { Click("PitchableBox"); }, [](const TChannel& c) { return int(c.pitchable); }, 0},
      {"muted", [&] { Click("MuteBox"); }, [](const TChannel& c) { return int(c.on); }, 0},
      {"delay feedback knob", [&] { DragUp("DelayFeedWheel", 8); }, [](const TChannel& c) { return c.delayFeedback; }, 32},
      {"first effect knob", [&] { DragUp("FXWheel", 4); }, [](const TChannel& c) { return c.feedback; }, 128 + 16},
      {"delay time: right button resets to 48",
       [&] {
         // The delay time is set straight in the song and pushed into the controls, so the slider
         // shows 100 first and a reset to 48 can be told apart from a value left unchanged.
         song.Channel(1).delayTime = 100;
         window->FillControls();
         auto* slider = Find<QWidget>("DelayDelaySlider");
         ShowPageOf(slider);
         QTest::mouseClick(slider, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
       },
       [](const TChannel& c) { return c.delayTime; }, 48},
      {"volume knob", [&] { DragUp("VolWheel", 10); }, [](const TChannel& c) { return c.volume; }, 120},
  };
  for (const Case& c : cases) {
    // The modified flag is cleared before each case so that each case's effect on it is checked
    // alone.
    song.SetModified(false);
    c.act();
    EXPECT_EQ(c.read(song.Channel(1)), c.expected) << c.what;
    EXPECT_EQ(song.Modified(), c.modifies) << c.what;
  }
  // "1" is left from the last echo case, "echoes 0 -> 1".
  EXPECT_EQ(Find<QLineEdit>("EchoSelect")->text(), "1");  // the clamped value is shown
  EXPECT_EQ(song.Channel(0).drumNote, kNone);               // other channels untouched
  // Leaving a picker with a refused value clamps its text into range, and that is stored:
  // what the box shows is what the channel holds.
  EXPECT_EQ(song.Channel(1).drumNote, 127);
  EXPECT_EQ(Find<QLineEdit>("NoteSelect")->text(), "127");
  EXPECT_EQ(Find<QLineEdit>("StretchSelect")->text().toInt(), song.Channel(1).stretch);
  auto* grid = Find<QTableWidget>("NoteGrid");
  // The grid holds eight notes a row: note 127 is row 127/8 = 15, column 127%8 = 7.
  EXPECT_EQ(grid->currentRow(), 15);
  EXPECT_EQ(grid->currentColumn(), 7);
}

// The caption takes the name in front of "Channel settings". In the mix list, the row of channel 1
// shows the new name.
TEST_F(SettingsFixture, NameSetsTheCaptionAndTheListsFollow) {
  EXPECT_EQ(window->windowTitle(), "Channel settings");
  Type("NameEDit", "Kick");
  EXPECT_EQ(song.Channel(1).name, "Kick");
  EXPECT_EQ(window->windowTitle(), "Kick - Channel settings");
  EXPECT_EQ(Find<QListWidget>("ChanList_Mix")->item(1)->text(), "Kick");
  EXPECT_EQ(Find<QListWidget>("ChanList_Rand")->item(0)->text(), "Channel 0");
}

// The channel starts on note 127 (row 15, column 7) so that the move to cell (0,0) for -1 is
// visible.
TEST_F(SettingsFixture, NoteMinusOneShowsNoneAndCellZero) {
  song.Channel(2).drumNote = 127;
  window->ShowForChannel(2, true);
  auto* grid = Find<QTableWidget>("NoteGrid");
  EXPECT_EQ(grid->currentRow(), 15);
  EXPECT_EQ(grid->currentColumn(), 7);
  Type("NoteSelect", "-1");
  EXPECT_EQ(song.Channel(2).drumNote, kNone);
  EXPECT_EQ(Find<QLabel>("NoteLabel")->text(), "Note (none)");
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(grid->currentColumn(), 0);
}

// Group 1 is taken as a cut group by channel 0 and group 2 as a cut-by group by channel 2, so the
// first free group is 3, and both fields of channel 1 take it.
TEST_F(SettingsFixture, CutItselfPicksTheFirstGroupNoOtherChannelUses) {
  song.Channel(0).sample.cutGroup = 1;
  song.Channel(2).sample.cutByGroup = 2;
  Click("CutItselfBtn");
  EXPECT_EQ(song.Channel(1).sample.cutGroup, 3);
  EXPECT_EQ(song.Channel(1).sample.cutByGroup, 3);
}

TEST_F(SettingsFixture, PageKeysWrapAndFollowDeletions) {
  const int last = song.ChannelCount() - 1;
  window->ShowForChannel(last, true);
  auto* name = Find<QLineEdit>("NameEDit");
  name->setFocus();
  // PageDown on the last channel wraps to channel 0 and selects it in the song. PageUp then wraps
  // back to the last channel.
  QTest::keyClick(name, Qt::Key_PageDown);
  EXPECT_EQ(window->ChannelIndex(), 0);
  EXPECT_TRUE(song.Channel(0).selected);
  QTest::keyClick(name, Qt::Key_PageUp);
  EXPECT_EQ(window->ChannelIndex(), last);
  auto* combo = Find<QComboBox>("ChanSelect");
  ShowPageOf(combo);
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_PageDown);  // a drop-down keeps its keys
  EXPECT_EQ(window->ChannelIndex(), last);

  // A new last channel is shown and then deleted, so the window must move off an index that no
  // longer exists. It goes to channel 0.
  song.AddChannel();
  window->ShowForChannel(song.ChannelCount() - 1, true);
  song.DeleteChannel(song.ChannelCount() - 1);
  EXPECT_EQ(window->ChannelIndex(), 0);
}

// MIDI channel 9 gives status bytes 0xB9 for control changes, 0xC9 for program change, and
// 0x99/0x89 for note on/off.
TEST_F(SettingsFixture, MidiGoesOutBankProgramPanInOrderForBothBankMethods) {
  TChannel& ch = song.Channel(1);
  ch.midiChannel = 9;
  ch.midiBank = 5;
  ch.midiProgram = 10;
  ch.pan = 20;
  window->FillControls();
  auto* patch = Find<QLineEdit>("PatchSelect");
  ShowPageOf(patch);
  patch->setFocus();
  struct Case { int method; std::vector<TShortMessage> sent; };
  // Each Up key raises the program by one (10 to 11, then 11 to 12). Method 0 sends the bank on
  // controller 0 alone. Method 32 sends 0 on controller 0 and the bank on controller 32. Pan 20
  // goes last on controller 10.
  const Case cases[] = {
      {BankController0, {{0xB9, 0, 5}, {0xC9, 11, 0}, {0xB9, 10, 20}}},
      {BankController32, {{0xB9, 0, 0}, {0xB9, 32, 5}, {0xC9, 12, 0}, {0xB9, 10, 20}}},
  };
  for (const Case& c : cases) {
    engine.Sequencer().SetBankSelectMethod(c.method);
    // Take() empties the recording, so each case sees only what its own key sent.
    midi->Take();
    QTest::keyClick(patch, Qt::Key_Up);
    EXPECT_EQ(midi->Take(), c.sent) << c.method;
  }
  // A centred pan sends no pan; a controller preset goes out alone.
  auto* panMenu = window->findChild<QMenu*>("PanMenu");
  panMenu->actions().at(1)->trigger();  // "Middle"
  EXPECT_EQ(ch.pan, 64);
  // With pan at 64, the same bank and program go out and the controller 10 message is left out.
  EXPECT_EQ(midi->Take(), (std::vector<TShortMessage>{{0xB9, 0, 0}, {0xB9, 32, 5}, {0xC9, 12, 0}}));
  Type("CtrlNumSelect", "7");
  // Discards whatever setting the controller number sent, so only the value's message is checked.
  midi->Take();
  Type("CtrlValSelect", "99");
  EXPECT_EQ(ch.controllers[7], 99);
  EXPECT_EQ(midi->Take().back(), (TShortMessage{0xB9, 7, 99}));

  // A grid cell previews: note-off of the note before, note-on of the new one.
  auto* grid = Find<QTableWidget>("NoteGrid");
  ShowPageOf(grid);
  midi->Take();
  // Cell (4,4) is note 4*8+4 = 36 and cell (4,6) is note 38. The second click sends the note-off
  // for 36 before the note-on for 38.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualItemRect(grid->item(4, 4)).center());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualItemRect(grid->item(4, 6)).center());
  EXPECT_EQ(ch.drumNote, 38);
  EXPECT_EQ(midi->Take(), (std::vector<TShortMessage>{{0x99, 36, 127}, {0x89, 36, 0}, {0x99, 38, 127}}));
}

// Seven loads leave six entries, newest first. s2 is dropped while the oldest, s1, stays at the
// bottom.
TEST_F(SettingsFixture, RecentListKeepsTheOldestAndPickingLoads) {
  QStringList files;
  for (int i = 1; i <= 7; ++i) files << QString::fromStdString(WriteSample("s" + std::to_string(i) + ".wav"));
  for (int i = 0; i < 7; ++i) window->LoadSampleFiles({files[i]});
  auto* box = Find<QComboBox>("FileNameBox");
  QStringList shown;
  for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
  EXPECT_EQ(shown, (QStringList{"s7.wav", "s6.wav", "s5.wav", "s4.wav", "s3.wav", "s1.wav"}));
  ShowPageOf(box);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_End);  // the last entry: s1.wav, loaded into the channel
  EXPECT_NE(song.Channel(1).sampleFileName.find("s1.wav"), std::string::npos);
  EXPECT_FALSE(song.Channel(1).sample.Empty());
}

TEST_F(SettingsFixture, LoadingThreeFilesFromTheLastChannelAddsTwo) {
  const QStringList files{QString::fromStdString(WriteSample("a.wav")), QString::fromStdString(WriteSample("b.wav")),
                          QString::fromStdString(WriteSample("c.wav"))};
  const int count = song.ChannelCount();
  window->ShowForChannel(count - 1, true);
  // The file picker is replaced by a lambda, so the button loads the three files without a dialog.
  window->pickSampleFiles = [&] { return files; };
  Click("SpeedButton2");
  // Loading three files into the last channel needs two new channels. The loop then checks that
  // the last old channel and both new ones hold a sample.
  ASSERT_EQ(song.ChannelCount(), count + 2);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(song.Channel(count - 1 + i).sample.Empty()) << i;
}

TEST(SampleOpenDialogFilters, PairsBecomeQtFilters) {
  // Each "name|patterns" pair becomes one filter, with its semicolons turned into spaces inside
  // parentheses. A name that already reads "wave file (*.wav)" is kept as it is.
  EXPECT_EQ(TSampleOpenDialog::QtFilters("Audio files|*.wav;*.aiff|wave file (*.wav)|*.wav"),
            (QStringList{"Audio files (*.wav *.aiff)", "wave file (*.wav)"}));
  // Every format the program reads first, then wave files alone.
  const QStringList filters = TSampleOpenDialog::SampleFilters();
  ASSERT_EQ(filters.size(), 2);
  EXPECT_TRUE(filters[0].startsWith("Audio files (*.wav *.flac")) << filters[0].toStdString();
  EXPECT_EQ(filters[1], "wave file (*.wav)");
}

TEST_F(SettingsFixture, FavouritesPersistInTheSettingsStore) {
  const QString folder = QString::fromStdString(dir.Path());
  {
    TFavouriteFolders favourites;
    TSampleOpenDialog dialog(engine.Samples(), favourites, settings);
    dialog.setDirectory(folder);
    dialog.show();
    ASSERT_TRUE(dialog.SetFavouriteButton()->isEnabled());
    QTest::mouseClick(dialog.SetFavouriteButton(), Qt::LeftButton);
    // The button is disabled once the current folder is already a favourite.
    EXPECT_FALSE(dialog.SetFavouriteButton()->isEnabled());
    // A second favourite, then back to the first through the list: the dialog goes there,
    // keeps the name typed so far, and the chosen favourite moves to the top.
    const QString other = folder + "/other";
    QDir().mkpath(other);
    dialog.setDirectory(other);
    QTest::mouseClick(dialog.SetFavouriteButton(), Qt::LeftButton);
    ASSERT_EQ(favourites.Folders().size(), 2u);
    auto* nameEdit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameEdit, nullptr);
    nameEdit->setText("typed.wav");
    dialog.FavouritesBox()->setFocus();
    // Down in the favourites box chooses the first folder. The test expects the dialog to go
    // there, keep the typed file name and move that folder to the top of the list.
    QTest::keyClick(dialog.FavouritesBox(), Qt::Key_Down);
    EXPECT_EQ(dialog.directory().absolutePath(), folder);
    EXPECT_EQ(nameEdit->text(), "typed.wav");
    EXPECT_EQ(favourites.Folders().front(), dir.Path());
    dialog.reject();
  }
  // Writes the store to disk before a separate QSettings object reads the file.
  settings.Sync();
  // The ini is read both raw, under "TX FAVORITES", and through a new store. The saved order is
  // the first folder, then "other".
  QSettings file(QString::fromStdString(dir / "settings.ini"), QSettings::IniFormat);
  EXPECT_EQ(file.value("TX FAVORITES/Count").toInt(), 2);
  EXPECT_EQ(file.value("TX FAVORITES/0").toString(), folder);
  TQtSettingsStore reread(QString::fromStdString(dir / "settings.ini"));
  TFavouriteFolders again;
  again.Load(reread);
  EXPECT_EQ(again.Folders(), (std::vector<std::string>{dir.Path(), dir / "other"}));
}

// Every page paints its controls (more than a flat background). With TAMBORIX_SHOT_DIR set,
// the pages are also saved there as channel-settings-<page>.png.
TEST_F(SettingsFixture, EveryPagePaintsItsControls) {
  song.SetChannelName(1, "Kick");
  song.Channel(1).drumNote = 36;
  window->LoadSampleFiles({QString::fromStdString(WriteSample("kick.wav"))});
  auto* pages = Find<QTabWidget>("SettingsPageControl");
  const QString shots = qEnvironmentVariable("TAMBORIX_SHOT_DIR");
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    // A short wait lets pending events run after the tab switch, before the window is grabbed.
    QTest::qWait(20);
    const QImage image = window->grab().toImage();
    QSet<QRgb> colours;
    // Every second pixel in both directions is sampled. More than 8 distinct colours counts as
    // controls painted over the background.
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << pages->tabText(i).toStdString();
    if (!shots.isEmpty()) image.save(shots + "/channel-settings-" + pages->tabText(i).toLower() + ".png");
  }
}

// The rows' name buttons open and close the window; the window's channel switches and its
// hiding move the buttons.
TEST_F(SettingsFixture, NameButtonsOpenItAndFollowIt) {
  // The window is hidden first, so the first name-button click has to open it.
  window->hide();
  TStyle style{QString(TAMBORIX_SOURCE_DIR) + "/data"};
  TStyleTargets targets;
  style.Load("Default", targets);
  TChannelRowStack rows(engine, style);
  rows.resize(389, 300);
  rows.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows));
  // The link ties the row buttons and the window together. The checks below rely on it in both
  // directions.
  LinkChannelSettings(*window, rows);
  auto name = [&](int c) { return rows.Row(c)->NameButton(); };
  QTest::mouseClick(name(2), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(window->ChannelIndex(), 2);
  EXPECT_TRUE(name(2)->Down());
  // PageDown in the window moves it to channel 3, and the link moves the pressed button from row 2
  // to row 3.
  QTest::keyClick(window->findChild<QLineEdit*>("NameEDit"), Qt::Key_PageDown);
  EXPECT_EQ(window->ChannelIndex(), 3);
  EXPECT_TRUE(name(3)->Down());
  EXPECT_FALSE(name(2)->Down());
  QTest::mouseClick(name(3), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // up again: the window goes
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(name(3)->Down());

  // The window's own caption shows its title; its close box hides it and releases the button.
  song.SetChannelName(1, "Kick");
  QTest::mouseClick(name(1), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  ASSERT_TRUE(window->isVisible());
  // The frameless window draws its own caption label, which shows the same title the window
  // carries.
  EXPECT_EQ(Find<QLabel>("ToolCaptionLabel")->text(), "Kick - Channel settings");
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  QTest::mouseClick(Find<QWidget>("ToolCloseBtn"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(name(1)->Down());
}

// The keyboard sets the middle note and plays the sample; the scope and Enter preview it;
// the lists store the mix target and the random group; the swatch takes the picked colour.
TEST_F(SettingsFixture, KeyboardScopeListsAndColour) {
  window->LoadSampleFiles({QString::fromStdString(WriteSample("snare.wav"))});
  // The mixer's voice count is read while holding the song lock.
  auto voices = [&] { TSongLock lock(song.Lock()); return engine.Mixer().VoiceCount(); };
  auto* keyboard = Find<QWidget>("MIDIKeyboard");
  ShowPageOf(keyboard);
  const int before = voices();
  // A click near the bottom of the keyboard, 255 pixels in, picks a middle note other than 60 and
  // starts one voice.
  QTest::mouseClick(keyboard, Qt::LeftButton, Qt::NoModifier, QPoint(255, keyboard->height() - 5));
  EXPECT_NE(song.Channel(1).middleNote, 60);
  EXPECT_EQ(Find<QLabel>("MiddleNoteLabel")->text().toStdString(), MiddleNoteLabel(song.Channel(1).middleNote));
  EXPECT_EQ(voices(), before + 1);
  auto* scope = Find<QWidget>("WAVScope");
  ShowPageOf(scope);
  QTest::mouseClick(scope, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::keyClick(Find<QWidget>("NameEDit"), Qt::Key_Return);
  // A click on the scope and Return in the name box each start one more voice: before + 3 in all.
  EXPECT_EQ(voices(), before + 3);

  auto* mix = Find<QListWidget>("ChanList_Mix");
  ShowPageOf(mix);
  QTest::mouseClick(mix->viewport(), Qt::LeftButton, Qt::NoModifier, mix->visualItemRect(mix->item(3)).center());
  EXPECT_EQ(song.Channel(1).mixTarget, 3);
  auto* random = Find<QListWidget>("ChanList_Rand");
  QTest::mouseClick(random->viewport(), Qt::LeftButton, Qt::NoModifier, random->visualItemRect(random->item(2)).center());
  // The left click on item 2 and the right press on item 0 leave the random group as 1, 0, 2.
  QTest::mousePress(random->viewport(), Qt::RightButton, Qt::NoModifier, random->visualItemRect(random->item(0)).center());
  EXPECT_EQ(song.Channel(1).randomGroup, (std::vector<int32_t>{1, 0, 2}));

  // The colour picker is replaced by a lambda that returns a fixed colour without a dialog.
  window->pickColour = [](const QColor&) { return std::optional<QColor>(QColor(0x11, 0x22, 0x33)); };
  QTest::mouseClick(Find<QWidget>("ColorSample"), Qt::LeftButton);
  // The colour is stored with red in the lowest byte: R 0x11, G 0x22, B 0x33 gives 0x332211.
  EXPECT_EQ(song.Channel(1).colour, 0x332211u);
}

}  // namespace
