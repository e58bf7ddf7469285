// The Tools menu: its items after the separator, the tools started with it, a failed
// launch, and the tools dialog editing the slots.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/tools/ToolsDialog.h"
#include "ui/tools/ToolsMenu.h"

namespace {

// Collects the text of every action after a separator, adding the shortcut in brackets when one is
// set, e.g. "Sondero [Ctrl+F]". It reports through separatorShown whether the last separator is
// visible, and leaves it untouched when the menu has no separator.
QStringList ItemsAfterSeparator(const QMenu& menu, bool* separatorShown) {
  QStringList items;
  bool after = false;
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) {
      // Once a separator is seen, every later action is collected, including those after any
      // further separators.
      after = true;
      *separatorShown = a->isVisible();
    } else if (after) {
      items << a->text() + (a->shortcut().isEmpty() ? QString() : " [" + a->shortcut().toString() + "]");
    }
  }
  return items;
}

TEST(ToolsMenu, OneItemPerNamedSlotAfterTheSeparatorWhichShowsOnlyWithItems) {
  QTemporaryDir socketFolder;  // the companion socket goes there, away from a running program's
  qputenv("TMPDIR", socketFolder.path().toUtf8());
  TMemorySettingsStore settings;
  TSideWindowHost host;
  host.settings = &settings;
  QMenu menu;
  menu.addAction("&Configure");
  // The separator starts hidden, so the later check that it shows proves the Tools menu turns it
  // on once it has items.
  menu.addSeparator()->setVisible(false);

  bool separatorShown = true;
  {
    TToolsMenu tools(host, &menu);
    EXPECT_TRUE(ItemsAfterSeparator(menu, &separatorShown).isEmpty());
    EXPECT_FALSE(separatorShown) << "all five slots free: only \"&Configure\"";
    EXPECT_TRUE(tools.CompanionListening());

    // Slots 1 and 3 are filled and 0, 2 and 4 stay empty; the expected list keeps slot order and
    // skips the empty slots.
    tools.Tools()[1] = {"Sondero", "/opt/sondero", ToolLink};
    tools.Tools()[3] = {"Audio editor", "/usr/bin/true", 0};
    tools.RebuildMenu();
    EXPECT_EQ(ItemsAfterSeparator(menu, &separatorShown), (QStringList{"Sondero [Ctrl+F]", "Audio editor"}));
    EXPECT_TRUE(separatorShown);
    tools.SaveSettings();
  }
  // This is read after the block, once the first menu is destroyed; the key's number is the slot
  // index, 1.
  EXPECT_EQ(settings.values.at("TX TOOL 1/Name"), "Sondero");
  // Read back by the next start, and the old items replaced, not added to.
  TToolsMenu again(host, &menu);
  EXPECT_EQ(ItemsAfterSeparator(menu, &separatorShown), (QStringList{"Sondero [Ctrl+F]", "Audio editor"}));
}

TEST(ToolsMenu, StartupToolsStartWithTheMenuAndAFailedLaunchOnlyWritesALogLine) {
  QTemporaryDir folder;
  qputenv("TMPDIR", folder.path().toUtf8());
  const QString script = folder.filePath("started.sh"), marker = folder.filePath("started");
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The marker file appearing proves the script ran; it holds the script's first argument.
    f.write(("#!/bin/sh\necho \"$1\" > '" + marker + "'\n").toUtf8());
  }
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TMemorySettingsStore settings;
  // Slot 0 is empty, slot 1 points nowhere and slot 2 is the script; both are startup tools, so
  // slot 2 running shows slot 1's failure did not stop the others.
  SaveTools(settings, {TToolItem{}, {"Missing", "/nonexistent/tool", ToolAtStartup}, {"Marker", script.toStdString(), ToolAtStartup | ToolLastWav}});
  TSideWindowHost host;
  host.settings = &settings;
  QMenu menu;
  menu.addSeparator();

  // Only the constructor runs while stderr is captured, so the failed-launch line must be written
  // during construction.
  testing::internal::CaptureStderr();
  TToolsMenu tools(host, &menu);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("/nonexistent/tool"), std::string::npos) << log;
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The script may finish after the constructor returns, so this waits up to 5000 ms for the
  // marker.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000)) << "the startup tool after the failed one";
}

TEST(ToolsDialog, EditsTheSelectedSlotAndMovingALineMovesItsTool) {
  TToolList tools;
  tools[0] = {"First", "/bin/first", ToolSamplesPath};
  tools[1] = {"Second", "/bin/second", 0};
  TToolsDialog dialog(tools, nullptr);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Slots 0 and 1 hold tools, so the first free slot, 2, is selected.
  EXPECT_EQ(dialog.Slot(), 2) << "a new tool lands after the named ones";
  auto* name = dialog.findChild<QLineEdit*>("ToolName");
  // Returns the checkbox whose text matches exactly, or null if none does.
  auto box = [&](const char* text) {
    for (QCheckBox* b : dialog.findChildren<QCheckBox*>())
      if (b->text() == text) return b;
    return static_cast<QCheckBox*>(nullptr);
  };
  QCheckBox* link = box("Link to Tamborix");
  ASSERT_TRUE(name && link);
  EXPECT_FALSE(link->isVisible());

  QTest::keyClicks(name, "sonDERO");
  EXPECT_EQ(dialog.List()->item(2)->text(), "sonDERO");
  EXPECT_TRUE(link->isVisible()) << "offered for the companion in any letter case";
  link->setChecked(true);
  box("Launch at startup")->setChecked(true);
  EXPECT_EQ(tools[2].flags, ToolLink | ToolAtStartup);
  dialog.TakeFile("/opt/sondero/sondero");
  EXPECT_EQ(tools[2].fileName, "/opt/sondero/sondero");
  EXPECT_EQ(tools[2].flags, ToolLink | ToolAtStartup | ToolSamplesPath);
  EXPECT_TRUE(box("Launch with the samples path")->isChecked());

  // A dragged line goes through the list's own move.
  ASSERT_TRUE(dialog.List()->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
  QCoreApplication::processEvents();
  EXPECT_EQ(tools[0].name, "Second");
  EXPECT_EQ(tools[1].name, "sonDERO");
  EXPECT_EQ(tools[2].name, "First");
  // Slot 2 stays selected and now holds First, so the name field shows that tool.
  EXPECT_EQ(dialog.Slot(), 2);
  EXPECT_EQ(name->text(), "First");
}

}  // namespace
