#pragma once
// Where the program finds its own data and where it keeps the user's loops.
//
// Run from the build tree (or from any folder that holds the data beside the program) the
// application folder is the program's own folder, as it always was. Installed, the program
// lives in <prefix>/bin and its data in <prefix>/share/tamborix, which the user cannot and
// should not write to: loops the user saves then start in a folder of their own under the
// XDG data home.
#include <filesystem>
#include <string>

struct TDataFolders {
  std::string appFolder;    // holds Styles/, Samples/, Default/, Plugins/, help/
  std::string loopsFolder;  // the loop open dialog's start and the untitled loop's folder
  bool installed = false;   // the data came from <prefix>/share/tamborix
};

// The folder under <prefix>/share of an installed program.
inline constexpr const char* kInstalledDataFolder = "share/tamborix";

// programFolder: the folder of the running program. dataHome: $XDG_DATA_HOME (ignored when
// empty or relative, as the XDG rules say); home: $HOME.
TDataFolders LocateDataFolders(const std::filesystem::path& programFolder, const std::string& dataHome,
                               const std::string& home);

// The same for the running program and its environment.
TDataFolders LocateDataFolders();

// The folder of the running program ("." when the system does not tell).
std::string RunningProgramFolder();
