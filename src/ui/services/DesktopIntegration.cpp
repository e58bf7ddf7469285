/*
 * Associates loop files with the program for the current user: it writes a desktop entry, a MIME
 * type and icons from bundled Qt resources under the user's data folder, then runs the system
 * tools that rebuild the desktop's databases. Each write and tool run adds a line to one shared
 * report, and a failure marks it failed without stopping the later steps. A tool runs only if the
 * file it reads was written. The caller gets the whole report back as text.
 */
#include "ui/services/DesktopIntegration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include "frontend/DesktopEntryText.h"

// The resources live in a static library: nothing would pull them in otherwise.
static void LoadDesktopResources() { Q_INIT_RESOURCE(desktop); }

namespace {

QString DataHome() {
  const QString set = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative or empty XDG_DATA_HOME is ignored, and the XDG default under the home folder is
  // used instead.
  if (!set.isEmpty() && QDir::isAbsolutePath(set)) return set;
  return QDir::homePath() + "/.local/share";
}

// Collects one line per step; any failure sets failed, which picks the heading AssociateLoopFiles
// puts on top.
struct TReport {
  QStringList lines;
  bool failed = false;
  void Done(const QString& line) { lines << line; }
  void Fail(const QString& line) {
    lines << "Failed: " + line;
    failed = true;
  }
};

QByteArray Resource(const QString& name) {
  QFile file(":/desktop/" + name);
  // A missing resource gives empty bytes, which WriteFile reports as a file the program does not
  // hold.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(TReport& report, const QString& path, const QByteArray& bytes) {
  if (bytes.isEmpty()) {
    report.Fail("the program holds no copy of " + QFileInfo(path).fileName());
    return false;
  }
  if (!QDir().mkpath(QFileInfo(path).path())) {
    report.Fail("cannot create the folder " + QFileInfo(path).path());
    return false;
  }
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any earlier file in place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    report.Fail("cannot write " + path + ": " + file.errorString());
    return false;
  }
  report.Done("Wrote " + path);
  return true;
}

// Runs a tool that should be on the system; a missing one is a failure, told by name.
void RunTool(TReport& report, const QString& tool, const QStringList& arguments) {
  // The whole command line is kept for the report lines.
  const QString line = tool + " " + arguments.join(' ');
  const QString found = QStandardPaths::findExecutable(tool);
  if (found.isEmpty()) {
    // The hint names the package that usually provides the tool: xdg-utils, shared-mime-info, or
    // desktop-file-utils for any other tool.
    report.Fail(tool + " was not found (it comes with the " +
                QString(tool == "xdg-mime" ? "xdg-utils" : tool == "update-mime-database" ? "shared-mime-info" : "desktop-file-utils") +
                " package); not run: " + line);
    return;
  }
  QProcess process;
  process.start(found, arguments);
  if (!process.waitForStarted(10000)) {
    report.Fail("cannot start " + line + ": " + process.errorString());
    return;
  }
  // The tool gets ten seconds to start and a minute to finish; a hung tool is killed and given a
  // second to end.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(1000);
    report.Fail(line + " did not finish within a minute");
    return;
  }
  const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  // A crash or a nonzero exit code counts as a failure, with the tool's error output added when
  // there is any.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    report.Fail(line + " ended with status " + QString::number(process.exitCode()) + (errors.isEmpty() ? QString() : ": " + errors));
  else
    report.Done("Ran " + line);
}

}  // namespace

QString AssociateLoopFiles(const QString& programPath) {
  LoadDesktopResources();
  // An empty path means the running executable.
  const QString program = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
  const QString home = DataHome();
  TReport report;

  QByteArray entry = Resource("tamborix.desktop.in");
  // The entry's placeholder is replaced with the program's path as DesktopExecProgram writes it
  // for the entry's Exec line.
  entry.replace("@TAMBORIX_EXEC@", DesktopExecProgram(program.toStdString()).c_str());
  const QString entryFile = home + "/applications/" + kDesktopEntryName;
  const bool entryWritten = WriteFile(report, entryFile, entry);
  const bool typeWritten = WriteFile(report, home + "/mime/packages/tamborix.xml", Resource("tamborix.xml"));
  const QString icons = home + "/icons/hicolor/";
  WriteFile(report, icons + "48x48/apps/tamborix.png", Resource("icons/tamborix-48.png"));
  WriteFile(report, icons + "scalable/apps/tamborix.svg", Resource("icons/tamborix.svg"));
  WriteFile(report, icons + "48x48/mimetypes/application-x-tamborix-loop.png", Resource("icons/application-x-tamborix-loop-48.png"));
  WriteFile(report, icons + "scalable/mimetypes/application-x-tamborix-loop.svg", Resource("icons/application-x-tamborix-loop.svg"));

  // The MIME database is rebuilt only if the type file was written, and the desktop database and
  // default handler are set only if the entry was; failed icon writes block none of the tools.
  if (typeWritten) RunTool(report, "update-mime-database", {home + "/mime"});
  if (entryWritten) {
    RunTool(report, "update-desktop-database", {home + "/applications"});
    RunTool(report, "xdg-mime", {"default", kDesktopEntryName, kLoopMimeType});
  }
  // The heading goes before the step lines, and all lines are joined with newlines.
  report.lines.prepend(report.failed ? QString("Loop files (*.txp) could not be fully associated with %1:").arg(program)
                                     : QString("Loop files (*.txp) now open with %1.").arg(program));
  return report.lines.join('\n');
}
