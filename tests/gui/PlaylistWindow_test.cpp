// The playlist window of the real program on an X server: Ctrl+L shows it, clicks in its
// grid arrange patterns into bars and move the loop-back row, Ctrl+S saves; the saved loop
// holds that playlist and renders as a song exactly like the same playlist made in code.
#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "support/PlayedSound.h"
#include "support/TestHost.h"
#include "support/XDriver.h"

namespace {

using namespace xdriver;

// A cell's centre in the playlist window: 22-pixel headers, 12-pixel cells, 1-pixel lines.
std::pair<int, int> CellCentre(int column, int row) { return {23 + (column - 1) * 13 + 6, 23 + (row - 1) * 13 + 6}; }
std::pair<int, int> BarHeader(int bar) { return {11, 23 + bar * 13 + 6}; }

struct PlaylistOnX : ::testing::Test {
  TAppRun app;
  fs::path loop;

  void SetUp() override {
    TAMBORIX_REQUIRE_GUI_SERVER();
    loop = app.Folder() / "song.txp";
    played::WriteNoise(app.Folder() / "a.wav", 3000, 1, 9000);
    played::WriteNoise(app.Folder() / "b.wav", 2000, 2, 7000);
    ASSERT_NO_FATAL_FAILURE(WriteLoop(loop, {}, 0));
    fs::create_directories(app.Folder() / "config" / "Tamborix");
    std::ofstream ini(app.Folder() / "config" / "Tamborix" / "Tamborix.conf");
    // Room left of the main window for the playlist that "Auto arrange" puts there.
    ini << "[TX SETTINGS]\nSplash Screen=0\nDS Driver=99\nWindowX=400\nWindowY=30\n";
  }

  // Pattern 1 plays a.wav, pattern 2 b.wav, at 120 BPM; bars as given.
  void WriteLoop(const fs::path& path, const std::vector<std::pair<int, int>>& barPatterns, int loopBackRow) {
    played::WriteLoopMadeBy(path, [&](TEngine& engine) {
      TSong& song = engine.Song();
      song.Channel(0).sampleFileName = "a.wav";
      song.Channel(1).sampleFileName = "b.wav";
      for (int s : {0, 4, 8, 12}) song.SetStep(0, 1, s, 1);
      for (int s : {2, 6, 10, 14}) song.SetStep(1, 2, s, 1);
      engine.Sequencer().SetTempo(120);
      for (const auto& [bar, pattern] : barPatterns) engine.Playlist().SetPlaylistCell(pattern, bar + 1, true);
      engine.Playlist().SetLoopBackRow(loopBackRow);
    });
  }

  std::vector<char> RenderSong(const fs::path& source) {
    const fs::path wav = app.Folder() / (source.stem().string() + ".wav");
    const std::string command = Quote(AppDir() + "/tamborix-cli") + " render --song " + Quote(source.string()) + " " + Quote(wav.string());
    EXPECT_TRUE(xdriver::Run(command)) << command;
    std::ifstream in(wav, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(PlaylistOnX, ClicksArrangeTheSongThatIsSavedAndRendered) {
  ASSERT_TRUE(app.Start({loop.string(), "/NoSplash"}));
  TWindow main = app.WaitForWindow("^(Tamborix|song\\.txp)$");
  ASSERT_TRUE(main) << app.Log();
  ASSERT_TRUE(main.Focus());
  ASSERT_TRUE(WaitFor([&] { return main.Title() == "song.txp"; })) << main.Title() << "\n" << app.Log();
  main.Key("ctrl+l");
  TWindow playlist = app.WaitForWindow("^Playlist$");
  ASSERT_TRUE(playlist) << app.Log();
  // It is placed beside the main window once shown: wait until it stands there.
  ASSERT_TRUE(WaitFor([&] {
    const TGeometry p = playlist.Geometry(), m = main.Geometry();
    return p.x + p.width == m.x;
  })) << playlist.Geometry().x << " " << main.Geometry().x;

  // Bars 0 and 2 play pattern 1, bars 1 and 2 pattern 2; a drag fills bar 3 and 4 with
  // pattern 1; a right click on bar 1's header makes it the loop-back row.
  for (const auto& [column, row] : {std::pair{1, 1}, {2, 2}, {1, 3}, {2, 3}}) {
    const auto [x, y] = CellCentre(column, row);
    playlist.Click(x, y);
  }
  playlist.Drag({CellCentre(1, 4), CellCentre(1, 5)});
  const auto [hx, hy] = BarHeader(1);
  playlist.Click(hx, hy, 3);
  app.Keep(playlist.Grab(), "playlist.png");
  ASSERT_TRUE(main.Focus());
  main.Key("ctrl+s");

  nlohmann::json info;
  ASSERT_TRUE(WaitFor([&] {
    info = LoopInfo(loop);
    return info.is_object() && info.at("playlist").size() == 5;
  })) << info.dump() << "\n" << app.Log();
  const nlohmann::json expected = nlohmann::json::parse(R"([
    {"bar": 0, "patterns": [1]}, {"bar": 1, "patterns": [2]}, {"bar": 2, "patterns": [1, 2]},
    {"bar": 3, "patterns": [1]}, {"bar": 4, "patterns": [1]}])");
  EXPECT_EQ(info.at("playlist"), expected);
  EXPECT_EQ(info.at("loopBackRow"), 1);
  EXPECT_EQ(info.at("songLength"), 4);

  const fs::path reference = app.Folder() / "reference.txp";
  ASSERT_NO_FATAL_FAILURE(WriteLoop(reference, {{0, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {4, 1}}, 1));
  const std::vector<char> rendered = RenderSong(loop);
  EXPECT_GT(rendered.size(), 44u + 5u * 16u * 5512u * 4u);  // five bars of 16 steps at 120 BPM
  EXPECT_TRUE(rendered == RenderSong(reference)) << "the saved song renders differently from the reference";
}

}  // namespace
