#pragma once
// Drives the real desktop program on the X server that tools/run-tests.sh starts: starts
// it with settings of its own, finds its windows by title, gives them clicks and keys
// through xdotool (XTest), closes them as a window manager would, grabs their pixels and
// reads saved loops back through tamborix-cli.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace xdriver {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The gui tests run only on the server the test script started for them, never on
// the desktop of whoever runs ctest by hand.
inline bool GuiServerExpected() {
  const char* display = std::getenv("DISPLAY");
  const char* ours = std::getenv("TAMBORIX_GUI_DISPLAY");
  return display && ours && *ours && std::strcmp(display, ours) == 0;
}
#define TAMBORIX_REQUIRE_GUI_SERVER()                                                       \
  do {                                                                                      \
    if (!xdriver::GuiServerExpected())                                                      \
      GTEST_SKIP() << "needs the X server that tools/run-tests.sh starts for the gui label"; \
  } while (0)

inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A whole file, or nothing when it cannot be read.
inline std::string ReadText(const fs::path& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

// Runs a shell command; its standard output, and whether it ended with status 0.
// An X server starved of CPU now and then turns a new client away before it has done
// anything (xdotool then says "Can't open display"): such a run is tried again.
inline std::pair<bool, std::string> Capture(const std::string& command) {
  const std::string errors = fs::temp_directory_path() / ("tamborix-xdriver-" + std::to_string(getpid()) + ".err");
  for (int attempt = 0;; ++attempt) {
    std::string output;
    FILE* pipe = popen((command + " 2>" + errors).c_str(), "r");
    if (!pipe) return {false, output};
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::string message = ReadText(errors);
    if (ok || attempt == 4 || message.find("Can't open display") == std::string::npos) return {ok, output};
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

inline bool Run(const std::string& command) { return Capture(command).first; }

// Polls until done() or the time is up.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s,
                    std::chrono::milliseconds every = 40ms) {
  const auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(every);
  }
  return true;
}

inline std::string AppDir() { return TAMBORIX_TEST_APP_DIR; }

// The loop as `tamborix-cli info --json` describes it; null when it cannot be read.
inline nlohmann::json LoopInfo(const fs::path& loop) {
  const auto [ok, text] = Capture(Quote(AppDir() + "/tamborix-cli") + " info --json " + Quote(loop.string()));
  if (!ok) return nullptr;
  return nlohmann::json::parse(text, nullptr, false);
}

// The step mask of a channel's pattern in such a description (0 when it has none).
inline int StepMask(const nlohmann::json& info, int channel, int pattern) {
  for (const auto& p : info.at("channels").at(static_cast<size_t>(channel)).at("patterns"))
    if (p.at("pattern") == pattern) return p.at("steps").get<int>();
  return 0;
}

// A helper program run in the background for the length of a test (a clipboard's owner,
// another program's window).
class TBackground {
 public:
  explicit TBackground(const std::string& command) {
    const auto [ok, pid] = Capture(command + " >/dev/null 2>&1 & echo $!");
    pid_ = ok ? static_cast<pid_t>(std::atoi(pid.c_str())) : 0;
  }
  ~TBackground() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  explicit operator bool() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
};

// The index of the first entry naming `name` in one list of `tamborix-cli devices`
// ("Audio outputs", "MIDI outputs", ...), when there is one.
inline std::optional<int> DeviceListIndex(const std::string& list, const std::string& name) {
  // Listing once hung for good right after the previous test's program had left the JACK
  // server: a listing that takes too long is tried again.
  std::pair<bool, std::string> listing;
  for (int attempt = 0; attempt < 3 && !listing.first; ++attempt)
    listing = Capture("timeout -k 2 20 " + Quote(AppDir() + "/tamborix-cli") + " devices");
  const auto& [ok, text] = listing;
  if (!ok) return std::nullopt;
  std::istringstream lines(text);
  std::string line;
  bool inList = false;
  while (std::getline(lines, line)) {
    if (line.rfind(list, 0) == 0) inList = true;
    else if (!line.empty() && line[0] != ' ') inList = false;
    else if (inList && line.find(name) != std::string::npos) return std::atoi(line.c_str());
  }
  return std::nullopt;
}

// The JACK output's index in the program's list of sound outputs, when there is one.
inline std::optional<int> JackOutputIndex() { return DeviceListIndex("Audio outputs", "Jack"); }

// Xlib calls, kept out of this header: Xlib's macros clash with other headers.
bool SendDeleteWindow(unsigned long window);
QImage GrabWindow(unsigned long window);
// The clipboard's contents under a MIME type, as its owner hands them out; nothing when
// it does not offer that type (or nobody owns the clipboard).
std::optional<std::vector<uint8_t>> ReadClipboard(const std::string& type);

struct TGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// One X window, addressed by its id.
class TWindow {
 public:
  explicit TWindow(unsigned long id = 0) : id_(id) {}
  unsigned long Id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

  TGeometry Geometry() const {
    TGeometry g;
    const auto [ok, text] = Capture("xdotool getwindowgeometry --shell " + std::to_string(id_));
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") g.x = value;
      if (key == "Y") g.y = value;
      if (key == "WIDTH") g.width = value;
      if (key == "HEIGHT") g.height = value;
    }
    return g;
  }
  std::string Title() const {
    auto [ok, text] = Capture("xdotool getwindowname " + std::to_string(id_));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // Mouse input at window-relative pixel positions; buttons 1 left, 2 middle, 3 right.
  // (xdotool's --sync waits 15 s when the pointer is already in place, so it is not used;
  // the server handles each xdotool run's requests before the next one connects.)
  void MoveTo(int x, int y) const { Xdo(Move(x, y)); }
  void Click(int x, int y, int button = 1) const { Xdo(Move(x, y) + " click " + std::to_string(button)); }
  void DoubleClick(int x, int y, int button = 1) const {
    Xdo(Move(x, y) + " click --repeat 2 --delay 60 " + std::to_string(button));
  }
  // Presses at the first point, moves through the others, releases at the last.
  void Drag(const std::vector<std::pair<int, int>>& points, int button = 1) const {
    if (points.empty()) return;
    std::string command = Move(points.front().first, points.front().second) + " mousedown " + std::to_string(button);
    for (size_t i = 1; i < points.size(); ++i)
      command += " sleep 0.02 " + Move(points[i].first, points[i].second);
    Xdo(command + " sleep 0.02 mouseup " + std::to_string(button));
  }

  // Keys as xdotool names them: "space", "ctrl+s", "KP_Add", "5", "ctrl+3". A key that
  // closes the window makes xdotool fail on the release it sends after: that is no fault.
  void Key(const std::string& keys) const {
    if (!Run("xdotool key --window " + Id_() + " " + keys)) {
      EXPECT_FALSE(Exists()) << "xdotool key --window " << Id_() << " " << keys;
    }
  }
  bool Exists() const { return Run("xdotool getwindowname " + Id_()); }
  void KeyDown(const std::string& key) const { Xdo("keydown --window " + Id_() + " " + key); }
  void KeyUp(const std::string& key) const { Xdo("keyup --window " + Id_() + " " + key); }
  bool Focus() const {
    Xdo("windowfocus " + Id_());
    return WaitFor([&] {
      auto [ok, text] = Capture("xdotool getwindowfocus");
      return ok && std::strtoul(text.c_str(), nullptr, 10) == id_;
    }, 3s);
  }

  // Asks the window to close, as a window manager's close button does.
  bool Close() const { return SendDeleteWindow(id_); }
  // The window's pixels as the server holds them; a null image when it cannot be read.
  QImage Grab() const { return GrabWindow(id_); }

 private:
  std::string Id_() const { return std::to_string(id_); }
  std::string Move(int x, int y) const {
    return "mousemove --window " + Id_() + " " + std::to_string(x) + " " + std::to_string(y);
  }
  static void Xdo(const std::string& arguments) {
    EXPECT_TRUE(Run("xdotool " + arguments)) << "xdotool " << arguments;
  }

  unsigned long id_;
};

// True when the rectangle of two images differs in any pixel.
inline bool RegionDiffers(const QImage& a, const QImage& b, int x, int y, int width, int height) {
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i)
      if (a.pixel(i, j) != b.pixel(i, j)) return true;
  return false;
}

// One run of build/app/tamborix (or another program of the application folder) with a
// folder of its own: settings under config/ (XDG_CONFIG_HOME), a home, and room for loops.
// The program's output goes to program.log there; the folder is removed afterwards
// unless the test failed.
class TAppRun {
 public:
  TAppRun() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? test->name() : "run";
    std::replace(name.begin(), name.end(), '/', '-');  // parameterised tests are named "Test/Case"
    folder_ = fs::temp_directory_path() / ("tamborix-gui-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "config");
    fs::create_directories(folder_ / "home");
  }
  ~TAppRun() {
    Stop();
    if (::testing::Test::HasFailure())
      std::fprintf(stderr, "program output and files kept in %s\n", folder_.c_str());
    else
      fs::remove_all(folder_);
  }
  TAppRun(const TAppRun&) = delete;
  TAppRun& operator=(const TAppRun&) = delete;

  const fs::path& Folder() const { return folder_; }

  // Copies a loop into the run's folder under the given name and returns its path.
  fs::path CopyLoop(const fs::path& source, const std::string& name) {
    const fs::path target = folder_ / name;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
  }

  // Starts the program (a file of the application folder, or a full path) with the given arguments.
  // Extra variables are added to (or replace) the test's environment.
  bool Start(const std::vector<std::string>& arguments, const std::string& program = "tamborix",
             const std::map<std::string, std::string>& extraEnvironment = {}) {
    arguments_ = arguments;
    program_ = program;
    extraEnvironment_ = extraEnvironment;
    return Spawn();
  }

  pid_t Pid() const { return pid_; }
  bool Running() {
    if (pid_ == 0) return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      pid_ = 0;
      return false;
    }
    return true;
  }
  // The exit status once the program has ended within the time, else nothing.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s) {
    if (!WaitFor([&] { return !Running(); }, timeout)) return std::nullopt;
    return exitStatus_;
  }
  // Ends the program if it still runs: politely, then for good.
  void Stop() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    if (!WaitForExit(3s)) {
      kill(pid_, SIGKILL);
      WaitForExit(3s);
    }
  }

  // A visible top-level window of this program whose title matches the regular expression.
  // (xdotool's search takes any one condition by default: --all makes it take them all.)
  // A program that could not reach the X server (see Capture) is started again.
  TWindow WaitForWindow(const std::string& titlePattern, std::chrono::milliseconds timeout = 15s) {
    TWindow found;
    int restarts = 0;
    WaitFor(
        [&] {
          if (!Running()) {
            if (restarts++ < 3 && Log().find("could not connect to display", logStart_) != std::string::npos &&
                Spawn())
              return false;
            return true;
          }
          const auto [ok, text] = Capture("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) +
                                          " --name " + Quote(titlePattern));
          if (!ok) return false;
          std::istringstream ids(text);
          unsigned long id = 0;
          if (ids >> id) found = TWindow(id);
          return static_cast<bool>(found);
        },
        timeout, 50ms);
    return found;
  }
  // True when no visible window of this program matches any more.
  bool WindowGone(const std::string& titlePattern, std::chrono::milliseconds timeout = 5s) {
    return WaitFor(
        [&] {
          return !Running() || !Run("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) + " --name " +
                                    Quote(titlePattern));
        },
        timeout, 50ms);
  }

  std::string Log() const { return ReadText(folder_ / "program.log"); }

  // Keeps a screenshot beside the program's output, for a human to look at.
  void Keep(const QImage& image, const std::string& name) const {
    image.save(QString::fromStdString((folder_ / name).string()), "PNG");
  }

 private:
  // Starts the program as Start() was told to; its output goes on at the end of the log.
  bool Spawn() {
    logStart_ = Log().size();
    std::map<std::string, std::string> environment;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const auto eq = entry.find('=');
      if (eq != std::string::npos) environment[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    environment["XDG_CONFIG_HOME"] = (folder_ / "config").string();
    environment["HOME"] = (folder_ / "home").string();
    environment["QT_QPA_PLATFORM"] = "xcb";
    for (const auto& [name, value] : extraEnvironment_) environment[name] = value;
    std::vector<std::string> envStrings, argStrings;
    for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
    argStrings.push_back(program_.starts_with('/') ? program_ : AppDir() + "/" + program_);
    argStrings.insert(argStrings.end(), arguments_.begin(), arguments_.end());
    std::vector<char*> envp, argv;
    for (auto& s : envStrings) envp.push_back(s.data());
    for (auto& s : argStrings) argv.push_back(s.data());
    envp.push_back(nullptr);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string log = (folder_ / "program.log").string();
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    const int error = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) pid_ = 0;
    return pid_ != 0;
  }


  fs::path folder_;
  std::vector<std::string> arguments_;
  std::string program_;
  std::map<std::string, std::string> extraEnvironment_;
  size_t logStart_ = 0;
  pid_t pid_ = 0;
  int exitStatus_ = -1;
};

}  // namespace xdriver
