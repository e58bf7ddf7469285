// The loop info editor from the main window's F9 and the viewer after a load, checked on
// the loop document and the main window's caption.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "UiTestSupport.h"
#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "support/TestHost.h"
#include "ui/loopinfo/LoopInfoEditor.h"
#include "ui/loopinfo/LoopInfoViewer.h"
#include "ui/loopinfo/LoopInfoWindows.h"
#include "ui/mainwindow/MainWindow.h"

namespace {

struct LoopInfoWindows : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TMemorySettingsStore settings;
  std::unique_ptr<TMainWindow> window;
  QTemporaryDir folder;

  void SetUp() override {
    TMainWindowOptions options;
    options.appFolder = QString(TAMBORIX_SOURCE_DIR) + "/data";
    options.openAudio = false;
    options.openMidi = false;
    options.loadDefaultLoop = false;
    options.windows.loopInfo = TLoopInfoEditor::Make;
    window = std::make_unique<TMainWindow>(options, host, dialogs, settings);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  TLoopDocument& Document() { return window->Document(); }
  TLoopInfoViewer* Viewer() { return window->findChild<TLoopInfoViewer*>(); }
};

TEST_F(LoopInfoWindows, EditsMarkTheLoopModifiedTheTitleRenamesTheCaptionAndTheTextIsKept) {
  const std::string file = (folder.path() + "/song.txp").toStdString();
  ASSERT_TRUE(Document().WriteLoopFile(file));
  Document().SetCurrentFile(file);
  ASSERT_EQ(window->CaptionText(), "song.txp");
  ASSERT_FALSE(window->Engine().Song().Modified());

  bool acted = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TLoopInfoDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->Title()->setText("Night drive");
    EXPECT_TRUE(window->Engine().Song().Modified());
    EXPECT_EQ(window->CaptionText(), "Night drive");
    dialog->Title()->clear();
    EXPECT_EQ(window->CaptionText(), "song.txp") << "an empty title gives the file name back";
    dialog->Title()->setText("Night drive");
    dialog->Link()->setText("https://example.org");
    dialog->ShowOnOpen()->setChecked(true);
    dialog->Text()->setPlainText("Slow and low");
    acted = true;
    dialog->reject();  // closing the window keeps what was typed
  });
  window->MenuAction("Loop &info...")->trigger();
  ASSERT_TRUE(acted);
  const TLoopInfo& info = Document().Info();
  EXPECT_EQ(info.title, "Night drive");
  EXPECT_EQ(info.link, "https://example.org");
  EXPECT_TRUE(info.showOnOpen);
  EXPECT_EQ(info.text.PlainText(), "Slow and low");

  // Saved and loaded again, the viewer shows it; the main window's next activation hides it.
  ASSERT_TRUE(Document().WriteLoopFile(file));
  ASSERT_TRUE(Document().LoadLoop(file));
  TLoopInfoViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->Caption()->text(), "Night drive");
  QTest::qWait(600);  // the activation that comes with the load itself is not counted
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer->isVisible(); }, 3000));
}

}  // namespace
