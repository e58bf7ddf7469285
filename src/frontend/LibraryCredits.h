#pragma once
// The libraries the program is built on, for the About window: each one's name, the
// version found at run time, its licence and what the program uses it for.
#include <string>
#include <vector>

struct TLibraryCredit {
  std::string name;
  std::string version;
  std::string licence;
  std::string use;
};

// The sound and MIDI libraries (the window toolkit is added by the window itself).
std::vector<TLibraryCredit> LibraryCredits();
