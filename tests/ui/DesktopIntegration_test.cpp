// The settings window's association: the entry, the type and the icons land under the XDG
// data home, the system's tools make the entry the type's default, and a missing tool or
// an unwritable folder is reported, never passed over.
#include "ui/services/DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "UiTestSupport.h"

namespace {

// An empty string comes back when the file cannot be opened, so a missing file fails the later
// contains() checks instead of stopping the test.
QString ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs a tool with the test's environment; its standard output, or a failure naming the
// package that has it.
QString RunTool(const QString& tool, const QStringList& arguments, const char* package, bool* ok = nullptr) {
  // Cleared first so that every early return below reports failure to the caller.
  if (ok) *ok = false;
  // findExecutable searches the current PATH. A missing tool is recorded with ADD_FAILURE, which
  // lets the test go on, and the result is an empty string.
  if (QStandardPaths::findExecutable(tool).isEmpty()) {
    ADD_FAILURE() << tool.toStdString() << " is missing: install the Debian package " << package;
    return {};
  }
  QProcess process;
  process.start(tool, arguments);
  // The timeout is in milliseconds, so the wait is one minute. A process that is still running
  // afterwards counts as a failure, with empty output.
  if (!process.waitForFinished(60000)) {
    ADD_FAILURE() << tool.toStdString() << " did not finish";
    return {};
  }
  // ok is true only on exit code zero; any other code still returns the output.
  if (ok) *ok = process.exitCode() == 0;
  // Standard output and standard error are joined, so a message on either stream makes the result
  // non-empty.
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// A private home, settings and data home for the duration of a test.
class Association : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // PATH is saved although SetUp leaves it alone, because a test overwrites it and TearDown must
    // put it back.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "PATH"}) saved_[name] = qgetenv(name);
    qputenv("HOME", root_.filePath("home").toUtf8());
    qputenv("XDG_DATA_HOME", DataHome().toUtf8());
    qputenv("XDG_CONFIG_HOME", root_.filePath("config").toUtf8());
    qputenv("XDG_DATA_DIRS", root_.filePath("system").toUtf8());  // nothing of the machine's own
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) qputenv(name.c_str(), value);
  }
  QString DataHome() const { return root_.filePath("data"); }

  // The temporary folder is deleted when the fixture is destroyed, so every path under it is gone
  // after each test.
  QTemporaryDir root_;
  std::map<std::string, QByteArray> saved_;
};

TEST_F(Association, AssociationMakesTheProgramTheLoopFilesDefault) {
  // The folder name contains a space, so the entry's Exec line must quote the program path, as the
  // check below expects.
  const QString program = root_.filePath("My Programs/tamborix");
  const QString report = AssociateLoopFiles(program);
  EXPECT_TRUE(report.startsWith("Loop files (*.txp) now open with " + program + ".\n")) << report.toStdString();
  EXPECT_FALSE(report.contains("Failed")) << report.toStdString();

  const QString entry = DataHome() + "/applications/tamborix.desktop";
  EXPECT_TRUE(ReadAll(entry).contains("\nExec=\"" + program + "\" %f\n")) << ReadAll(entry).toStdString();
  EXPECT_TRUE(report.contains("Wrote " + entry));
  EXPECT_TRUE(ReadAll(DataHome() + "/mime/packages/tamborix.xml").contains("<comment>Tamborix Loop File</comment>"));
  EXPECT_TRUE(QFile::exists(DataHome() + "/icons/hicolor/48x48/apps/tamborix.png"));
  EXPECT_TRUE(QFile::exists(DataHome() + "/icons/hicolor/scalable/mimetypes/application-x-tamborix-loop.svg"));

  bool ok = false;
  // A valid entry makes the validator exit with zero and print nothing, so both conditions are
  // required.
  const QString messages = RunTool("desktop-file-validate", {entry}, "desktop-file-utils", &ok);
  EXPECT_TRUE(ok && messages.isEmpty()) << messages.toStdString();
  // The query runs with the fixture's XDG variables, so the default it reports comes from the
  // private folders alone.
  EXPECT_EQ(RunTool("xdg-mime", {"query", "default", kLoopMimeType}, "xdg-utils"), "tamborix.desktop\n");
  QFile loop(root_.filePath("beat.txp"));
  ASSERT_TRUE(loop.open(QIODevice::WriteOnly));
  // The file is given content and the .txp extension before xdg-mime is asked what type it is.
  loop.write("TXhd");
  loop.close();
  EXPECT_EQ(RunTool("xdg-mime", {"query", "filetype", loop.fileName()}, "xdg-utils"), QString(kLoopMimeType) + "\n")
      << "the type is in the user's MIME database";
}

TEST_F(Association, MissingToolsAndUnwritableFoldersAreReported) {
  // PATH names a folder that does not exist, so none of the three tools can be found.
  qputenv("PATH", root_.filePath("empty").toUtf8());
  QString report = AssociateLoopFiles("/usr/bin/tamborix");
  EXPECT_TRUE(report.startsWith("Loop files (*.txp) could not be fully associated with /usr/bin/tamborix:\n")) << report.toStdString();
  for (const char* line : {"Failed: update-mime-database was not found (it comes with the shared-mime-info package)",
                           "Failed: update-desktop-database was not found (it comes with the desktop-file-utils package)",
                           "Failed: xdg-mime was not found (it comes with the xdg-utils package)"})
    EXPECT_TRUE(report.contains(line)) << line << "\n" << report.toStdString();
  EXPECT_TRUE(QFile::exists(DataHome() + "/applications/tamborix.desktop")) << "the files are written all the same";

  // A file where the data home's applications folder should be.
  QDir(DataHome()).removeRecursively();
  // A plain file is made at the applications path, so creating that folder has to fail.
  ASSERT_TRUE(QDir().mkpath(DataHome()));
  QFile blocker(DataHome() + "/applications");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  report = AssociateLoopFiles("/usr/bin/tamborix");
  EXPECT_TRUE(report.contains("Failed: cannot create the folder " + DataHome() + "/applications")) << report.toStdString();
  EXPECT_FALSE(report.contains("xdg-mime default")) << "no default is set for an entry that was not written";
}

}  // namespace
