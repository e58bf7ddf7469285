// The Tools menu launching a configured program with its arguments, the loop info typed
// and pasted into its editor surviving save and load, and the companion editor's socket
// handing a sample to the working channel. The real program on the test's X server.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "support/PlayedSound.h"
#include "support/XDriver.h"

using namespace xdriver;

namespace {

namespace at {
// The "TOOLS" entry of the default style's menu bar.
constexpr int kToolsMenuX = 248, kToolsMenuY = 35;
}  // namespace at

struct ToolsAndLoopInfoOnX : ::testing::Test {
  TAppRun app;
  fs::path loop;
  TWindow window;

  fs::path socketFolder;  // short: a socket's path has room for about a hundred bytes

  void SetUp() override {
    TAMBORIX_REQUIRE_GUI_SERVER();
    loop = app.Folder() / "play.txp";
    played::WriteNoiseLoop(loop);
    char folder[] = "/tmp/txc-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    socketFolder = folder;
  }
  void TearDown() override {
    app.Stop();
    if (!socketFolder.empty()) fs::remove_all(socketFolder);
  }

  void WriteSettings(const std::string& more = "") {
    fs::create_directories(app.Folder() / "config" / "Tamborix");
    std::ofstream ini(app.Folder() / "config" / "Tamborix" / "Tamborix.conf");
    ini << "[TX SETTINGS]\nSplash Screen=0\nDS Driver=99\nWindowX=300\nWindowY=30\n" << more;
  }

  // Starts on the test loop, with the companion socket in a folder of the test's own.
  void Start() {
    ASSERT_TRUE(app.Start({loop.string(), "/NoSplash"}, "tamborix", {{"TMPDIR", socketFolder.string()}}));
    window = app.WaitForWindow("^Tamborix");
    ASSERT_TRUE(window) << app.Log();
    ASSERT_TRUE(window.Focus());
    ASSERT_TRUE(WaitFor([&] { return window.Title() == "play.txp"; })) << window.Title() << "\n" << app.Log();
  }

  // Visible windows of the program with titles matching the pattern.
  int WindowCount(const std::string& titlePattern) {
    const auto [ok, text] = Capture("xdotool search --all --onlyvisible --pid " + std::to_string(app.Pid()) +
                                    " --name " + Quote(titlePattern));
    return ok ? static_cast<int>(std::count(text.begin(), text.end(), '\n')) : 0;
  }

  void SaveAndQuit() {
    const auto before = fs::last_write_time(loop);
    ASSERT_TRUE(window.Focus());  // the shortcut needs the window active again after a dialog
    window.Key("ctrl+s");
    ASSERT_TRUE(WaitFor([&] { return fs::last_write_time(loop) != before; })) << app.Log();
    ASSERT_TRUE(window.Close());
    const auto status = app.WaitForExit(10s);
    ASSERT_TRUE(status) << app.Log();
    EXPECT_EQ(*status, 0) << app.Log();
  }
};

TEST_F(ToolsAndLoopInfoOnX, AToolWithBothPathFlagsGetsTheSamplesFolderAndTheLastRenderedWav) {
  const fs::path script = app.Folder() / "tool.sh";
  const fs::path arguments = app.Folder() / "arguments.txt";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << Quote(arguments.string() + ".part") << "\nmv "
        << Quote(arguments.string() + ".part") << " " << Quote(arguments.string()) << "\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  WriteSettings("[TX TOOL 1]\nName=Argument writer\nFileName=" + script.string() + "\nParams=3\n");
  Start();
  window.Click(at::kToolsMenuX, at::kToolsMenuY);
  ASSERT_TRUE(WaitFor([&] {
    const auto [ok, text] = Capture("xdotool search --onlyvisible --pid " + std::to_string(app.Pid()));
    return std::count(text.begin(), text.end(), '\n') >= 2;
  }, 5s)) << "the Tools menu did not open";
  // The tool is the menu's last item, after "&Configure" and the separator.
  ASSERT_TRUE(xdriver::Run("xdotool key Up Return"));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(arguments); }, 10s)) << app.Log();
  const std::string expected = fs::canonical(AppDir()).string() + "/Samples/\n" + (app.Folder() / "play.wav").string() + "\n";
  EXPECT_EQ(ReadText(arguments), expected);
}

TEST_F(ToolsAndLoopInfoOnX, BoldTextAndAPastedPictureInTheLoopInfoSurviveSaveAndLoad) {
  WriteSettings();
  Start();
  window.Key("F9");
  const TWindow editor = app.WaitForWindow("^Loop info$");
  ASSERT_TRUE(editor) << app.Log();
  // xdotool sent the key's release to the main window, which had lost the focus to the
  // editor by then: the server still holds F9 down, and would repeat it.
  xdriver::Run("xdotool keyup F9");
  ASSERT_TRUE(editor.Focus());
  ASSERT_TRUE(xdriver::Run("xdotool type --delay 20 Groove"));
  ASSERT_TRUE(WaitFor([&] { return window.Title() == "Groove"; }, 3s)) << "a title renews the caption";
  const fs::path picture = app.Folder() / "picture.png";
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "PNG"));
  // xclip owns the clipboard and hands the picture out until the test ends.
  const TBackground clipboard("xclip -quiet -selection clipboard -t image/png -i " + Quote(picture.string()));
  ASSERT_TRUE(clipboard);

  ASSERT_TRUE(xdriver::Run("xdotool key Tab && xdotool type --delay 20 'Plain ' && xdotool key ctrl+b && "
                          "xdotool type --delay 20 strong && xdotool key ctrl+b Return ctrl+v"));
  // "Show it on open", so that loading shows the viewer.
  ASSERT_TRUE(xdriver::Run("xdotool key Tab Tab space"));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(xdriver::Run("xdotool key Escape"));
  ASSERT_TRUE(app.WindowGone("^Loop info$")) << "Escape closes the editor";
  SaveAndQuit();

  const auto saved = LoopInfo(loop);
  ASSERT_TRUE(saved.is_object()) << app.Log();
  EXPECT_EQ(saved["title"], "Groove");
  EXPECT_EQ(saved["info"]["text"], "Plain strong\n");
  EXPECT_EQ(saved["info"]["boldText"], "strong");
  EXPECT_EQ(saved["info"]["pictures"], 1);
  EXPECT_EQ(saved["showInfoOnOpen"], true);

  // Loading it again shows the viewer with the title as its caption.
  ASSERT_TRUE(app.Start({loop.string(), "/NoSplash"}, "tamborix", {{"TMPDIR", socketFolder.string()}}));
  window = app.WaitForWindow("^Tamborix");
  ASSERT_TRUE(window) << app.Log();
  ASSERT_TRUE(window.Focus());
  // The main window's caption and the viewer's.
  EXPECT_TRUE(WaitFor([&] { return WindowCount("^Groove$") == 2; }, 10s)) << app.Log();
}

// A client of the program's companion socket.
struct CompanionClient {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ~CompanionClient() { close(fd); }
  bool Connect(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  bool Send(const std::string& text) { return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()); }
  std::string ReadFor(std::chrono::milliseconds time) {
    timeval timeout{0, static_cast<suseconds_t>(time.count() * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char buffer[64];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
};

TEST_F(ToolsAndLoopInfoOnX, TheCompanionSnapsItsWindowLoadsASampleAndIsAskedToCloseByItsMenuItem) {
  WriteSettings("[TX TOOL 0]\nName=Sondero\nFileName=/bin/false\nParams=17\n");
  const fs::path sample = app.Folder() / "sub folder" / "Fat kick.wav";
  fs::create_directories(sample.parent_path());
  played::WriteNoise(sample, 1500, 7, 8000);
  Start();
  const fs::path socketPath = socketFolder / "tamborix-companion";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(socketPath); }, 5s)) << app.Log();
  // A window titled like the companion's, somewhere else on the screen.
  const TBackground standIn("xmessage -title Sondero -geometry +700+500 companion");
  ASSERT_TRUE(standIn);
  TWindow companionWindow;
  ASSERT_TRUE(WaitFor([&] {
    const auto [ok, id] = Capture("xdotool search --onlyvisible --name '^Sondero$'");
    companionWindow = TWindow(ok ? std::strtoul(id.c_str(), nullptr, 10) : 0);
    return static_cast<bool>(companionWindow);
  }, 5s));
  CompanionClient companion;
  ASSERT_TRUE(companion.Connect(socketPath));
  // Its connecting snaps its window against the main window's left edge, tops aligned.
  const TGeometry main = window.Geometry();
  EXPECT_TRUE(WaitFor([&] {
    const TGeometry g = companionWindow.Geometry();
    return g.x + g.width == main.x && g.y == main.y;
  }, 5s)) << companionWindow.Geometry().x << "," << companionWindow.Geometry().y << " main " << main.x << "," << main.y;
  ASSERT_TRUE(companion.Send(sample.string() + std::string(1, '\0')));
  // Its menu item, while it is connected, asks it to close instead of starting another.
  window.Key("ctrl+f");
  EXPECT_EQ(companion.ReadFor(5s), "close\n");
  SaveAndQuit();

  const auto saved = LoopInfo(loop);
  ASSERT_TRUE(saved.is_object()) << app.Log();
  const auto& channel = saved["channels"][0];
  EXPECT_EQ(fs::path(channel["sample"].get<std::string>()).filename(), "Fat kick.wav");
  EXPECT_TRUE(channel["sampleProblem"].is_null()) << channel.dump();
  EXPECT_EQ(channel["name"], "Fat kick") << "named after the file";
}

}  // namespace
