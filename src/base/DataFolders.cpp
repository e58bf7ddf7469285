#include "base/DataFolders.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

TDataFolders LocateDataFolders(const fs::path& programFolder, const std::string& dataHome, const std::string& home) {
  TDataFolders folders;
  const fs::path installed = (programFolder / ".." / kInstalledDataFolder).lexically_normal();
  // The styles are what the program cannot do without, so they mark a data folder.
  if (IsFolder(programFolder / "Styles") || !IsFolder(installed / "Styles")) {
    folders.appFolder = programFolder.string();
    folders.loopsFolder = (programFolder / "Loops").string();
    return folders;
  }
  folders.installed = true;
  folders.appFolder = installed.string();
  fs::path userData;
  if (!dataHome.empty() && fs::path(dataHome).is_absolute())
    userData = dataHome;
  else if (!home.empty())
    userData = fs::path(home) / ".local" / "share";
  // Without any home there is nowhere of the user's own; the shipped folder is read-only
  // then, and the save dialog says so rather than losing anything.
  folders.loopsFolder = ((userData.empty() ? installed : userData / "tamborix") / "Loops").string();
  return folders;
}

TDataFolders LocateDataFolders() {
  return LocateDataFolders(RunningProgramFolder(), EnvironmentValue("XDG_DATA_HOME"), EnvironmentValue("HOME"));
}

std::string RunningProgramFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : program.parent_path().string();
}
