// The desktop dialogs (message boxes and file dialogs with the program's texts and
// set-ups, answered by clicking them) and the MIDI clipboard export.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "UiTestSupport.h"
#include "engine/Engine.h"
#include "formats/MidiFile.h"
#include "frontend/FileDialogs.h"
#include "frontend/LoopDocument.h"
#include "support/TestHost.h"
#include "ui/services/MidiClipboard.h"
#include "ui/services/QtDialogService.h"

namespace {

// Acts on the next modal dialog once it is shown (the call that shows it does not
// return until the dialog is answered), and again while it stays open: a file dialog
// still reading its folder in the background may not take the first answer.
void WhenModalShows(std::function<void(QWidget*)> act) {
  // The timer has no parent and outlives this call, because the call that opens the dialog only
  // returns once it is answered; its ticks fire inside that dialog's own event loop. It deletes
  // itself through deleteLater once the dialog it latched onto is gone.
  auto* poll = new QTimer;
  // Shared pointers let each copy of the lambda see the same state from tick to tick. The QPointer
  // turns null if the dialog is deleted, so a destroyed dialog ends the polling instead of being
  // touched.
  auto target = std::make_shared<QPointer<QWidget>>();
  auto found = std::make_shared<bool>(false);
  QObject::connect(poll, &QTimer::timeout, [poll, act, target, found] {
    // Until some modal widget is visible, each tick does nothing. The first visible one is
    // latched, and later ticks act only on that widget, even if another modal appears above it.
    if (!*found) {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      *target = modal;
      *found = true;
    }
    // Once the latched dialog is hidden or deleted, the poller stops for good. Each WhenModalShows
    // call therefore answers one dialog, so every test arms a new one before each call that shows
    // a dialog.
    QWidget* modal = target->data();
    if (!modal || !modal->isVisible()) {
      poll->stop();
      poll->deleteLater();
      return;
    }
    // This runs again every 50 ms while the dialog stays open, so act must be harmless to repeat.
    // For example, TypeAndAccept only types the same name again and accepts again.
    act(modal);
  });
  poll->start(50);
}

// Types a name into a file dialog's name box, as a user would, and presses its button.
// (selectFile() is not used: a folder read in the background may re-apply the name the
// dialog was opened with.)
void TypeAndAccept(QWidget* modal, const QString& name) {
  // ASSERT_NE returns from this void helper on failure, so any modal that is not a file dialog
  // fails the test without being answered.
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  ASSERT_NE(dialog, nullptr);
  // The name box is found by its object name. If the dialog has no child of that name, the
  // assertion ends the helper.
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
  // QDialog::accept is virtual, so the file dialog's own accept still runs and reads the name
  // typed above, adding the default suffix where one is set.
  static_cast<QDialog*>(dialog)->accept();  // as the Open or Save button does
}

// click() presses the standard button, so the box ends with that button's answer, as if a user had
// clicked it. A modal that is not a QMessageBox fails the assertion instead.
void ClickButton(QWidget* modal, QMessageBox::StandardButton which) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  ASSERT_NE(box, nullptr);
  box->button(which)->click();
}

TEST(QtDialogs, FiltersBecomeQtNameFilters) {
  struct Case {
    std::string pattern;
    QStringList expected;
  } cases[] = {
      {"Tamborix file (*.txp)|*.txp", {"Tamborix file (*.txp)"}},
      {"wave file (*.wav)|*.wav", {"wave file (*.wav)"}},
      {"Sounds|*.wav;*.aif", {"Sounds (*.wav *.aif)"}},
      {"MIDI file (*.mid)|*.mid|All files|*", {"MIDI file (*.mid)", "All files (*)"}},
      {"", {}},
  };
  // Each filter is a label and its patterns separated by '|'. A label already holding its pattern
  // is kept as written. A bare label gets its patterns appended with ';' turned into spaces:
  // "Sounds" with "*.wav;*.aif" becomes "Sounds (*.wav *.aif)". An empty string yields no filters
  // at all.
  for (const Case& c : cases) EXPECT_EQ(NameFiltersFromPattern(c.pattern), c.expected) << c.pattern;
}

TEST(QtDialogs, MessageBoxesCarryTheTextButtonsAndIcon) {
  const auto ask = BuildMessageBox("Save changes to beat.txp?", TDialogButtons::YesNoCancel,
                                   TDialogIcon::Confirmation, nullptr);
  EXPECT_EQ(ask->text(), "Save changes to beat.txp?");
  EXPECT_EQ(ask->windowTitle(), "Confirm");
  EXPECT_EQ(ask->icon(), QMessageBox::Question);
  EXPECT_EQ(ask->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // defaultButton returns a QPushButton* and button a QAbstractButton*, so the cast puts both
  // sides on one pointer type. The checks mean Enter answers Yes and Escape answers Cancel.
  EXPECT_EQ(static_cast<QAbstractButton*>(ask->defaultButton()), ask->button(QMessageBox::Yes));
  EXPECT_EQ(ask->escapeButton(), ask->button(QMessageBox::Cancel));

  // Texts written with carriage returns break into lines, and are never read as markup.
  const auto error = BuildMessageBox(kLoopReadErrorText, TDialogButtons::Ok, TDialogIcon::Error, nullptr);
  EXPECT_EQ(error->text(), "Error while reading the TXP file.\nIt may be corrupted or not existing.");
  EXPECT_EQ(error->windowTitle(), "Error");
  EXPECT_EQ(error->icon(), QMessageBox::Critical);
  EXPECT_EQ(error->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(error->textFormat(), Qt::PlainText);
}

TEST(QtDialogs, AskAnswersWithTheButtonClicked) {
  struct Case {
    TDialogButtons buttons;
    std::function<void(QWidget*)> act;
    // The cases fix what closing the box without pressing a button returns: Cancel when the
    // buttons include one, and No for a Yes/No box.
    TDialogAnswer expected;
  } cases[] = {
      {TDialogButtons::YesNoCancel, [](QWidget* w) { ClickButton(w, QMessageBox::Yes); }, TDialogAnswer::Yes},
      {TDialogButtons::YesNoCancel, [](QWidget* w) { ClickButton(w, QMessageBox::No); }, TDialogAnswer::No},
      {TDialogButtons::YesNoCancel, [](QWidget* w) { ClickButton(w, QMessageBox::Cancel); }, TDialogAnswer::Cancel},
      {TDialogButtons::YesNoCancel, [](QWidget* w) { w->close(); }, TDialogAnswer::Cancel},
      {TDialogButtons::YesNo, [](QWidget* w) { w->close(); }, TDialogAnswer::No},
      {TDialogButtons::OkCancel, [](QWidget* w) { ClickButton(w, QMessageBox::Ok); }, TDialogAnswer::Ok},
      {TDialogButtons::OkCancel, [](QWidget* w) { w->close(); }, TDialogAnswer::Cancel},
      {TDialogButtons::Ok, [](QWidget* w) { ClickButton(w, QMessageBox::Ok); }, TDialogAnswer::Ok},
  };
  TQtDialogService dialogs;
  int i = 0;
  for (const Case& c : cases) {
    // Armed before Ask, because Ask blocks until the box is answered. The previous case's poller
    // has already stopped once its box closed.
    WhenModalShows(c.act);
    EXPECT_EQ(dialogs.Ask("Question?", c.buttons, TDialogIcon::Confirmation), c.expected) << "case " << i;
    ++i;
  }
}

TEST(QtDialogs, TheSaveQuestionOfALoopNamesTheFileAndCancelKeepsTheLoop) {
  TRecordingHost host;
  TQtDialogService dialogs;
  // The engine gets the Qt dialog service itself, so AskSaveChanges below opens a real message box
  // for the poller to answer.
  TEngine engine(host, dialogs);
  engine.CreateInitialSong();
  TLoopDocument document(engine);
  document.SetCurrentFile("/somewhere/Loops/beat.txp");
  engine.Song().SetModified(true);
  QString asked, title;
  WhenModalShows([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    asked = box->text();
    title = box->windowTitle();
    box->button(QMessageBox::Cancel)->click();
  });
  EXPECT_EQ(document.AskSaveChanges(), TDialogAnswer::Cancel);
  // Only the file's own name appears in the question; the folder part of the path set above is
  // left out.
  EXPECT_EQ(asked, "Save changes to beat.txp?");
  EXPECT_EQ(title, "Confirm");
  // Cancel writes nothing and leaves the modified flag set.
  EXPECT_TRUE(engine.Song().Modified());
}

TEST(QtDialogs, FileDialogsCarryTheTitlesFiltersNamesAndFolders) {
  QTemporaryDir app;
  // The temporary folder stands in as the program folder; the samples dialog below must start in
  // its Samples subfolder, so it is created first.
  ASSERT_TRUE(QDir(app.path()).mkpath("Samples"));
  ASSERT_TRUE(QDir(app.path()).mkpath("Loops"));

  const auto midi = BuildFileDialog(MidiExportDialog(""), TFileDialogKind::Save, nullptr);
  EXPECT_EQ(midi->windowTitle(), "Export to MIDI file");
  EXPECT_EQ(midi->nameFilters(), QStringList{"MIDI file (*.mid)"});
  EXPECT_EQ(midi->defaultSuffix(), "mid");
  EXPECT_EQ(midi->acceptMode(), QFileDialog::AcceptSave);
  // With this option unset, the save dialog asks before replacing a file that already exists.
  EXPECT_FALSE(midi->testOption(QFileDialog::DontConfirmOverwrite));

  // A name with a folder opens the dialog in that folder with the name filled in.
  const std::string loopMid = (app.path() + "/Loops/beat.mid").toStdString();
  const auto render = BuildFileDialog(RenderWavDialog((app.path() + "/Loops/beat.wav").toStdString()),
                                      TFileDialogKind::Save, nullptr);
  EXPECT_EQ(render->windowTitle(), "Render loop to WAV file");
  EXPECT_EQ(render->nameFilters(), QStringList{"wave file (*.wav)"});
  EXPECT_EQ(render->defaultSuffix(), "wav");
  // canonicalPath resolves symbolic links and dot segments, so a temporary folder reached through
  // a link still compares equal.
  EXPECT_EQ(QDir(render->directory()).canonicalPath(), QDir(app.path() + "/Loops").canonicalPath());

  // With the first two arguments empty and the temporary folder as the third, the dialog starts in
  // that folder's Samples subfolder.
  const auto samples = BuildFileDialog(SampleOpenDialog("", "", app.path().toStdString()),
                                       TFileDialogKind::OpenSeveral, nullptr);
  EXPECT_EQ(samples->windowTitle(), "Open wave file(s)");
  EXPECT_EQ(samples->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(samples->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(QDir(samples->directory()).canonicalPath(), QDir(app.path() + "/Samples").canonicalPath());

  const auto folder = BuildFolderDialog(CollectSamplesDialog(3, app.path().toStdString()), nullptr);
  EXPECT_EQ(folder->windowTitle(), "Collect samples");
  // The count passed to CollectSamplesDialog appears in the label text.
  EXPECT_EQ(folder->labelText(QFileDialog::LookIn), "Copy the 3 samples you used to...");
  EXPECT_EQ(folder->fileMode(), QFileDialog::Directory);
}

TEST(QtDialogs, SaveDialogAddsTheDefaultExtensionAndOpenReturnsTheChosenFile) {
  QTemporaryDir folder;
  TQtDialogService dialogs;
  TFileDialogOptions save;
  save.filter = kLoopFileFilter;
  save.defaultExtension = "txp";
  save.initialFolder = folder.path().toStdString();
  save.fileName = "untitled";
  WhenModalShows([](QWidget* modal) {
    EXPECT_EQ(qobject_cast<QFileDialog*>(modal)->nameFilters(), QStringList{"Tamborix file (*.txp)"});
    TypeAndAccept(modal, "groove");
  });
  const auto saved = dialogs.SaveFileName(save);
  ASSERT_TRUE(saved.has_value());
  // "groove" was typed without an extension; the default suffix "txp" completes it, inside the
  // initial folder.
  EXPECT_EQ(*saved, (folder.path() + "/groove.txp").toStdString());

  WhenModalShows([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  // A rejected dialog gives no value rather than an empty name.
  EXPECT_FALSE(dialogs.SaveFileName(save).has_value());

  // The file only has to exist, so it is created empty; the open dialog is then answered with its
  // name.
  QFile existing(folder.path() + "/kick.wav");
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  WhenModalShows([](QWidget* modal) { TypeAndAccept(modal, "kick.wav"); });
  const auto opened = dialogs.OpenFileNames(SampleOpenDialog("", folder.path().toStdString(), ""));
  // QFile keeps the full path it was given, so this checks that the answer is the absolute path,
  // as a one-element list.
  EXPECT_EQ(opened, std::vector<std::string>{existing.fileName().toStdString()});
}

TEST(MidiClipboard, TheImageGoesOnTheClipboardUnderBothTypes) {
  const std::vector<uint8_t> image = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 120, 0x00, 0xFF, 0x2F, 0x00};
  PutMidiOnClipboard(image);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // The bytes are copied with an explicit size, because they contain zero bytes and would be cut
  // at the first one if read as a C string.
  const QByteArray expected(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
  EXPECT_EQ(data->data("audio/midi"), expected);
  EXPECT_EQ(data->data("audio/x-midi"), expected);
}

TEST(MidiClipboard, ExportsTheEditedPatternOrTheWholeSong) {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine(host, dialogs);
  engine.CreateInitialSong();
  TSong& song = engine.Song();
  song.Channel(0).drumNote = 36;
  song.SetStep(0, 2, 0, 1);
  song.SetStep(0, 3, 4, 1);
  song.StoreEditedPattern(2);
  engine.Playlist().SetPlaylistCell(3, 1, true);  // bar 0
  engine.Playlist().SetPlaylistCell(2, 2, true);  // bar 1
  for (bool wholeSong : {false, true}) {
    // Re-seeded on each pass, so every comparison starts both sides from the same random state.
    std::mt19937 random(9);
    const auto expected = BuildMidiExport(song, engine.Playlist(), wholeSong, 2, 0, random);
    // The engine's export draws from the sequencer's generator, seeded with the same value, so it
    // should produce exactly the bytes built just above.
    engine.Sequencer().SeedRandom(9);
    EXPECT_EQ(ExportMidiToClipboard(engine, wholeSong), expected) << wholeSong;
    // The clipboard must hold the same bytes the export returned.
    const QByteArray held = QGuiApplication::clipboard()->mimeData()->data("audio/midi");
    EXPECT_EQ(std::vector<uint8_t>(held.begin(), held.end()), expected) << wholeSong;
  }
  // The two exports differ: one pattern against two bars of the playlist.
  std::mt19937 a(9), b(9);
  // Two fresh generators with the same seed make the wholeSong flag the only difference between
  // the two builds.
  EXPECT_NE(BuildMidiExport(song, engine.Playlist(), false, 2, 0, a),
            BuildMidiExport(song, engine.Playlist(), true, 2, 0, b));
}

}  // namespace
