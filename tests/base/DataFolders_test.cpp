// Where the program finds its data: beside it in the build tree, under <prefix>/share when
// installed; and where the user's loops go then.
#include "base/DataFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/LoopBytes.h"

namespace {

namespace fs = std::filesystem;

// One row of the table: which folders exist, the data-home and home values passed in, and the
// expected installed flag, app folder and loops folder.
struct Layout {
  const char* name;
  bool stylesBesideProgram;
  bool installedData;      // <prefix>/share/tamborix/Styles
  bool installedWithoutStyles;  // <prefix>/share/tamborix without Styles/
  const char* dataHome;    // "@" stands for the temporary folder
  const char* home;
  bool installed;
  const char* appFolder;   // relative to the temporary folder
  const char* loopsFolder;
};

// Replaces a leading "@" with the temporary folder, so "@home" becomes the folder's home. Any
// other text, such as "rel", passes unchanged.
std::string Expand(const char* text, const fs::path& root) {
  std::string s = text;
  if (!s.empty() && s[0] == '@') s = (root / s.substr(1)).string();
  return s;
}

TEST(DataFolders, BuildTreeBeforeInstalledLayoutAndUserLoopsOutsideTheInstallFolder) {
  const Layout layouts[] = {
      {"build tree", true, false, false, "", "@home", false, "prefix/bin", "prefix/bin/Loops"},
      {"build tree beside an installed copy", true, true, false, "", "@home", false, "prefix/bin", "prefix/bin/Loops"},
      {"installed", false, true, false, "@data", "@home", true, "prefix/share/tamborix", "data/tamborix/Loops"},
      {"installed, no XDG_DATA_HOME", false, true, false, "", "@home", true, "prefix/share/tamborix", "home/.local/share/tamborix/Loops"},
      {"installed, relative XDG_DATA_HOME is ignored", false, true, false, "rel", "@home", true, "prefix/share/tamborix",
       "home/.local/share/tamborix/Loops"},
      {"installed, no home at all", false, true, false, "", "", true, "prefix/share/tamborix", "prefix/share/tamborix/Loops"},
      {"no data anywhere", false, false, false, "", "@home", false, "prefix/bin", "prefix/bin/Loops"},
      {"a share folder without styles is not ours", false, false, true, "", "@home", false, "prefix/bin", "prefix/bin/Loops"},
  };
  // Together the rows fix the order. Styles beside the program wins even over installed data, and
  // installed data counts only with share/tamborix/Styles. Loops then go under an absolute data
  // home, else under home/.local/share, else in the install folder.
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    TTempDir dir;
    const fs::path bin = dir.path / "prefix/bin";
    fs::create_directories(bin);
    if (l.stylesBesideProgram) fs::create_directories(bin / "Styles");
    if (l.installedData) fs::create_directories(dir.path / "prefix/share/tamborix/Styles/Default");
    if (l.installedWithoutStyles) fs::create_directories(dir.path / "prefix/share/tamborix/Samples");
    // Every input is passed in, so each row works only inside its own temporary folder.
    const TDataFolders found = LocateDataFolders(bin, Expand(l.dataHome, dir.path), Expand(l.home, dir.path));
    EXPECT_EQ(found.installed, l.installed);
    EXPECT_EQ(found.appFolder, (dir.path / l.appFolder).string());
    EXPECT_EQ(found.loopsFolder, (dir.path / l.loopsFolder).string());
  }
}

}  // namespace
