/*
 * Tests reading a style's config.txt into a TStyleConfig. BeginRead starts a reading, and each
 * line then goes through ApplyStyleConfigLine. The checks cover how keys and values are parsed and
 * which bad values keep the old setting. They also cover which lines are refused and counted, the
 * file size limit, and the check on style folder names.
 */
#include "formats/StyleConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// A starting config whose values must survive any line that should change nothing.
TStyleConfig ConfigWithStartButton() {
  TStyleConfig config;
  config.controls.push_back({"StartButton", {291, 6, 27, 42}});
  config.controls.push_back({"MixScope", {92, 0, 49, 23}});
  config.scopeColour = 11518310;
  config.titleFont = {"Arial", 11579536, 14};
  return config;
}

// Starts a new reading, then applies the lines in order.
void Read(TStyleConfig& config, std::initializer_list<const char*> lines) {
  config.BeginRead();
  for (const char* line : lines) ApplyStyleConfigLine(config, line);
}

TEST(StyleConfig, ValuesArriveUpperCasedAndKeysIgnoreCase) {
  TStyleConfig config = ConfigWithStartButton();
  // A $ prefix reads hex, so $FF is 255; the font line holds name, colour and height in that
  // order.
  Read(config, {"Hint=Welcome", "titlefont=Liberation Sans,$FF,-12"});
  EXPECT_EQ(config.hint, "WELCOME");
  EXPECT_EQ(config.titleFont.name, "LIBERATION SANS");
  EXPECT_EQ(config.titleFont.colour, 0xFFu);
  EXPECT_EQ(config.titleFont.height, -12);
}

TEST(StyleConfig, CommentsEmptyLinesAndUnknownKeysChangeNothing) {
  TStyleConfig config = ConfigWithStartButton();
  // A line starting with ' is a comment, and a line without = sets nothing, whatever its key.
  Read(config, {"", "'Hint=commented out", "Nothing=1,2", "Hint", "ScopeCol 5"});
  EXPECT_FALSE(config.hint.has_value());
  EXPECT_EQ(config.scopeColour, 11518310u);
  EXPECT_FALSE(config.controls[0].moved);
}

TEST(StyleConfig, ControlLinesMoveAndOptionallyResize) {
  // A control line gives x and y and may add width and height; $10 reads as 16.
  struct Case {
    const char* line;
    TStyleRect expected;
  } cases[] = {
      {"StartButton=10,10", {10, 10, 27, 42}},
      {"StartButton=10,10,40,40", {10, 10, 40, 40}},
      {"startbutton=$10,x,,5", {16, 6, 27, 5}},  // a bad or empty number keeps that field
      {"StartButton=-3,7\r", {-3, 7, 27, 42}},    // a line ended by CR LF
  };
  for (const Case& c : cases) {
    TStyleConfig config = ConfigWithStartButton();
    Read(config, {c.line});
    EXPECT_EQ(config.controls[0].rect, c.expected) << c.line;
    // An accepted control line marks only its own control as moved.
    EXPECT_TRUE(config.controls[0].moved) << c.line;
    EXPECT_FALSE(config.controls[1].moved) << c.line;
  }
}

TEST(StyleConfig, BadNumbersKeepColoursButCountAsZeroInLists) {
  TStyleConfig config = ConfigWithStartButton();
  config.graphColours = {1, 2, 3, 4};
  // Colours, single or listed, keep their old value for a bad field, so GraphCol becomes 0xFF, 2,
  // 3, 12. In MenuSep and ChanBtns a bad or missing number counts as zero. ChanBtns' seven numbers
  // fill five points: 1,2 3,4 0,6 7,0 and 0,0.
  Read(config, {"ScopeCol=green", "GraphCol=$0000FF,,oops,12", "MenuSep=40,x,90", "ChanBtns=1,2,3,4,bad,6,7"});
  EXPECT_EQ(config.scopeColour, 11518310u);
  EXPECT_EQ(config.graphColours, (std::array<uint32_t, 4>{0xFF, 2, 3, 12}));
  ASSERT_TRUE(config.menuSep.has_value());
  EXPECT_EQ(*config.menuSep, (std::vector<int>{40, 0, 90}));
  const std::array<TStylePoint, 5> offsets{{{1, 2}, {3, 4}, {0, 6}, {7, 0}, {0, 0}}};
  EXPECT_EQ(config.chanBtns, offsets);
}

TEST(StyleConfig, HolesAreKeptUpToSixtyFourPointsAndRefusedBeyond) {
  auto polygon = [](int points) {
    std::string line = "DefHole=";
    // Point i is (i, i % 7), so n points take 2n numbers.
    for (int i = 0; i < points; ++i) line += std::to_string(i) + "," + std::to_string(i % 7) + (i + 1 < points ? "," : "");
    return line;
  };
  TStyleConfig config;
  config.BeginRead();
  ApplyStyleConfigLine(config, polygon(64));
  ApplyStyleConfigLine(config, polygon(65));
  ApplyStyleConfigLine(config, "DefHole=0,0,10,0,10");  // the missing last y counts as 0
  ASSERT_EQ(config.holes.size(), 2u);
  EXPECT_EQ(config.holes[0].size(), 64u);
  EXPECT_EQ(config.holes[1], (std::vector<TStylePoint>{{0, 0}, {10, 0}, {10, 0}}));
  // Only the 65-point line is refused; it is counted and nothing of it is kept.
  EXPECT_EQ(config.refusedLines, 1);
  config.BeginRead();  // a new reading starts from the plain rectangle again
  EXPECT_TRUE(config.holes.empty());
}

TEST(StyleConfig, MissingFileLeavesEverythingAndHugeFileIsRefused) {
  TStyleConfig config = ConfigWithStartButton();
  EXPECT_FALSE(ReadStyleConfigFile("/nonexistent/config.txt", config));
  EXPECT_EQ(config.scopeColour, 11518310u);

  // A folder named after the process id keeps parallel runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("tamborix-config-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "config.txt", std::ios::binary);
    out << "' a style\r\nHint=Hello there\r\nStartButton=1,2\r\nScopeCol=$00FF00";
  }
  config.BeginRead();
  EXPECT_TRUE(ReadStyleConfigFile((dir / "config.txt").string(), config));
  EXPECT_EQ(config.hint, "HELLO THERE");
  EXPECT_EQ(config.controls[0].rect, (TStyleRect{1, 2, 27, 42}));
  EXPECT_EQ(config.scopeColour, 0xFF00u);
  EXPECT_TRUE(config.problem.empty());
  // The most a config.txt may hold is read; one byte more and the file is refused whole.
  for (const size_t size : {kMaxConfigBytes, kMaxConfigBytes + 1}) {
    {
      std::ofstream out(dir / "config.txt", std::ios::binary);
      const std::string first = "ScopeCol=" + std::to_string(size) + "\n";
      // The first line sets ScopeCol to the file's size, and the rest is one comment line of
      // apostrophes that fills the file to exactly that size.
      out << first << std::string(size - first.size(), '\'');
    }
    const bool fits = size == kMaxConfigBytes;
    EXPECT_EQ(ReadStyleConfigFile((dir / "config.txt").string(), config), fits) << size;
    EXPECT_EQ(config.scopeColour, kMaxConfigBytes) << "read from the first file, kept from the second";
    EXPECT_EQ(config.problem, fits ? "" : "The style's config.txt is larger than 128 KB and was not read: "
                                          "a style's options take a few KB.");
  }
  std::filesystem::remove_all(dir);
}

TEST(StyleConfig, HugeLinesAreReadInOnePassAndListsHaveLimits) {
  TStyleConfig config = ConfigWithStartButton();
  config.BeginRead();
  const std::string commas(1 << 20, ',');
  const auto start = std::chrono::steady_clock::now();
  // Each key gets a line of 1 MiB of commas, that is 1048577 empty fields.
  for (const char* key : {"MenuSep=", "DefHole=", "StartButton=", "TitleFont=", "Hint="})
    ApplyStyleConfigLine(config, key + commas);
  // Splitting a field at a time took 42 s for one such line; a generous bound catches that.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(config.refusedLines, 2) << "the separators and the hole are too long";
  EXPECT_FALSE(config.menuSep.has_value());
  EXPECT_TRUE(config.holes.empty());
  EXPECT_EQ(config.controls[0].rect, (TStyleRect{291, 6, 27, 42})) << "empty fields keep the values";
  EXPECT_EQ(config.titleFont.name, "Arial");
  EXPECT_EQ(config.hint->size(), commas.size());

  config.BeginRead();
  // A list of kMaxMenuSeparators - 1 commas is still accepted, with that many entries.
  ApplyStyleConfigLine(config, "MenuSep=" + std::string(kMaxMenuSeparators - 1, ','));
  ASSERT_TRUE(config.menuSep.has_value());
  EXPECT_EQ(config.menuSep->size(), static_cast<size_t>(kMaxMenuSeparators - 1));
  // One hole more than kMaxHoles: only the extra line is refused and counted.
  for (int i = 0; i <= kMaxHoles; ++i) ApplyStyleConfigLine(config, "DefHole=0,0,5,0,5,5");
  EXPECT_EQ(config.holes.size(), static_cast<size_t>(kMaxHoles));
  EXPECT_EQ(config.refusedLines, 1) << "the hole after the most allowed";
}

TEST(StyleConfig, StyleNamesNameAFolderUnderStyles) {
  // Dots are refused only as . or .. on their own, so ..dots is allowed.
  for (const char* name : {"Default", "Glacier", "my style", "v1.2", "..dots"}) EXPECT_TRUE(IsStyleFolderName(name)) << name;
  for (const char* name : {"", ".", "..", "../etc", "a/b", "a\\b", "/tmp", "C:\\Styles"})
    EXPECT_FALSE(IsStyleFolderName(name)) << name;
  // An embedded NUL makes a name invalid, though it holds no separator.
  EXPECT_FALSE(IsStyleFolderName(std::string_view("a\0b", 3)));
}

}  // namespace
