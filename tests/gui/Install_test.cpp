// `cmake --install` into a fresh folder gives a program that runs from there with its own
// data, a menu entry the desktop accepts and a file type the desktop recognises.
#include <QImage>

#include "frontend/DesktopEntryText.h"
#include "support/XDriver.h"

namespace {

using namespace xdriver;

const fs::path kBuildFolder = fs::path(TAMBORIX_TEST_APP_DIR).parent_path();  // the app folder is <build>/app
const fs::path kDataSource = fs::path(TAMBORIX_SOURCE_DIR) / "data";

// A tool the test needs, or a failure naming the Debian package that has it.
bool HaveTool(const std::string& tool, const std::string& package) {
  if (xdriver::Run("command -v " + Quote(tool) + " >/dev/null")) return true;
  ADD_FAILURE() << tool << " is missing: install the Debian package " << package << " (deps/debian-packages.txt)";
  return false;
}

// Every file under a folder, relative to it.
std::vector<fs::path> FilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder));
  std::sort(files.begin(), files.end());
  return files;
}

// Files and folders under a folder, relative to it.
std::vector<fs::path> EntriesUnder(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) entries.push_back(fs::relative(entry.path(), folder));
  std::sort(entries.begin(), entries.end());
  return entries;
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A space in the prefix: the menu entry must quote the program's path.
    root_ = fs::temp_directory_path() / ("tamborix install-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    const auto [ok, output] = Capture("cmake --install " + Quote(kBuildFolder.string()) + " --prefix " +
                                      Quote(Prefix().string()) + " 2>&1");
    installed_ = ok;
    installLog_ = output;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  void SetUp() override { ASSERT_TRUE(installed_) << installLog_; }

  static fs::path Prefix() { return root_ / "prefix"; }
  static fs::path Data() { return Prefix() / "share/tamborix"; }
  static fs::path Scratch(const std::string& name) {
    fs::create_directories(root_ / name);
    return root_ / name;
  }
  // Runs a program with a home, settings and data home of its own under the scratch folder.
  static std::pair<bool, std::string> RunIsolated(const std::string& command, const std::string& name) {
    const fs::path home = Scratch(name);
    return Capture("env HOME=" + Quote(home.string()) + " XDG_CONFIG_HOME=" + Quote((home / "config").string()) +
                   " XDG_DATA_HOME=" + Quote((home / "data").string()) + " XDG_DATA_DIRS=" +
                   Quote((Prefix() / "share").string()) + " " + command);
  }

  static inline fs::path root_;
  static inline bool installed_ = false;
  static inline std::string installLog_;
};

TEST_F(Installed, EverythingLandsInItsStandardPlace) {
  for (const char* file : {"bin/tamborix", "bin/tamborix-cli", "share/tamborix/Plugins/multi.so",
                           "share/applications/tamborix.desktop", "share/mime/packages/tamborix.xml",
                           "share/icons/hicolor/48x48/apps/tamborix.png", "share/icons/hicolor/256x256/apps/tamborix.png",
                           "share/icons/hicolor/scalable/apps/tamborix.svg",
                           "share/icons/hicolor/32x32/mimetypes/application-x-tamborix-loop.png"})
    EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file;
  // The application folder holds every file of data/ as it is: styles, kit, demo, manual, splash.
  for (const fs::path& file : FilesUnder(kDataSource)) {
    if (file == "CMakeLists.txt") continue;
    EXPECT_EQ(ReadText(Data() / file), ReadText(kDataSource / file)) << file;
  }
  const QImage icon(QString::fromStdString((Prefix() / "share/icons/hicolor/64x64/apps/tamborix.png").string()));
  EXPECT_EQ(icon.size(), QSize(64, 64));
}

// The installed programs find the kit, the styles, the demo loop and the plugin under
// share/tamborix: what they make equals what the build tree's programs make.
TEST_F(Installed, ProgramsFindTheirDataUnderTheSharedFolder) {
  const fs::path out = Scratch("render");
  const std::string demo = Quote((Data() / "Default/Default.txp").string());
  const auto [installedOk, installedLog] = RunIsolated(
      Quote((Prefix() / "bin/tamborix-cli").string()) + " render --plugin " + demo + " " + Quote((out / "installed.wav").string()) + " 2>&1",
      "cli");
  EXPECT_TRUE(installedOk) << "a missing sample or plugin fails the render: " << installedLog;
  const auto [buildOk, buildLog] = RunIsolated(Quote(AppDir() + "/tamborix-cli") + " render --plugin " + demo + " " +
                                                   Quote((out / "build.wav").string()) + " 2>&1",
                                               "cli");
  ASSERT_TRUE(buildOk) << buildLog;
  EXPECT_GT(ReadText(out / "installed.wav").size(), 44000u);
  EXPECT_TRUE(ReadText(out / "installed.wav") == ReadText(out / "build.wav"));

  const auto before = EntriesUnder(Prefix());
  for (const auto& [program, picture] : {std::pair{(Prefix() / "bin/tamborix").string(), "installed.png"},
                                        std::pair{AppDir() + "/tamborix", "build.png"}}) {
    const auto [ok, log] = RunIsolated("QT_QPA_PLATFORM=offscreen " + Quote(program) + " --grab " +
                                           Quote((out / picture).string()) + " 2>&1",
                                       std::string("grab-") + picture);
    EXPECT_TRUE(ok) << program << ": " << log;
  }
  const QImage installed(QString::fromStdString((out / "installed.png").string()));
  const QImage build(QString::fromStdString((out / "build.png").string()));
  ASSERT_FALSE(installed.isNull());
  EXPECT_TRUE(installed == build) << "the installed program's window differs: style or demo loop not found";
  EXPECT_EQ(EntriesUnder(Prefix()), before) << "a run wrote into the install folder";
}

TEST_F(Installed, DesktopAcceptsTheEntryAndKnowsTheLoopFileType) {
  const std::string entry = ReadText(Prefix() / "share/applications/tamborix.desktop");
  EXPECT_NE(entry.find("\nExec=" + DesktopExecProgram((Prefix() / "bin/tamborix").string()) + " %f\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-tamborix-loop;\n"), std::string::npos) << entry;
  if (HaveTool("desktop-file-validate", "desktop-file-utils")) {
    const auto [ok, messages] = Capture("desktop-file-validate " + Quote((Prefix() / "share/applications/tamborix.desktop").string()) + " 2>&1");
    EXPECT_TRUE(ok && messages.empty()) << messages;
  }
  if (!HaveTool("update-mime-database", "shared-mime-info") || !HaveTool("xdg-mime", "xdg-utils") ||
      !HaveTool("mimetype", "libfile-mimeinfo-perl"))
    return;
  ASSERT_TRUE(xdriver::Run("update-mime-database " + Quote((Prefix() / "share/mime").string())));
  // By name, and by content for a loop file without the extension.
  const fs::path files = Scratch("files");
  fs::copy_file(Data() / "Default/Default.txp", files / "beat.TXP", fs::copy_options::overwrite_existing);
  fs::copy_file(Data() / "Default/Default.txp", files / "beat", fs::copy_options::overwrite_existing);
  for (const char* name : {"beat.TXP", "beat"}) {
    const auto [ok, type] = RunIsolated("xdg-mime query filetype " + Quote((files / name).string()), "mime");
    EXPECT_TRUE(ok);
    EXPECT_EQ(type, "application/x-tamborix-loop\n") << name;
  }
  const auto [ok, type] = RunIsolated("xdg-mime query filetype " + Quote((Data() / "Default/Default.txp").string()), "mime");
  EXPECT_EQ(type, "application/x-tamborix-loop\n");
}

// Started from the prefix on the X server, the program shows its window and keeps the
// user's loops in a folder of their own.
TEST_F(Installed, StartsOnTheDesktopFromThePrefix) {
  TAMBORIX_REQUIRE_GUI_SERVER();
  const auto before = EntriesUnder(Prefix());
  TAppRun app;
  const fs::path dataHome = app.Folder() / "data";
  ASSERT_TRUE(app.Start({"/NoSplash"}, (Prefix() / "bin/tamborix").string(), {{"XDG_DATA_HOME", dataHome.string()}}));
  const TWindow window = app.WaitForWindow("^Tamborix");
  ASSERT_TRUE(window) << app.Log();
  EXPECT_TRUE(fs::is_directory(dataHome / "tamborix/Loops")) << "the user's loops folder";
  ASSERT_TRUE(window.Close());
  EXPECT_EQ(app.WaitForExit(), 0) << app.Log();
  EXPECT_EQ(EntriesUnder(Prefix()), before) << "the program made something in the install folder";
}

}  // namespace
