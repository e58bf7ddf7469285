// A style's config.txt, any bytes, read from a file as the program reads it. Every hole
// kept is a polygon a window shape can take; the file gives what its lines give one by one;
// and reading the same file again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/StyleConfig.h"
#include "FuzzFile.h"

namespace {

TStyleConfig WithControls() {
  TStyleConfig config;
  for (const char* name : {"MixScope", "LoopButton", "StartButton", "InfoLabel", "NewMainMenu"})
    config.controls.push_back({name, {1, 2, 3, 4}});
  return config;
}

bool SameFont(const TStyleFont& a, const TStyleFont& b) {
  return a.name == b.name && a.colour == b.colour && a.height == b.height;
}

bool Same(const TStyleConfig& a, const TStyleConfig& b) {
  if (a.hint != b.hint || a.menuSep != b.menuSep || !SameFont(a.titleFont, b.titleFont) ||
      !SameFont(a.hintFont, b.hintFont) || a.scopeColour != b.scopeColour ||
      a.sampleScopeColours != b.sampleScopeColours || a.graphColours != b.graphColours || a.holes != b.holes ||
      a.chanBtns != b.chanBtns || a.refusedLines != b.refusedLines || a.controls.size() != b.controls.size())
    return false;
  for (size_t i = 0; i < a.controls.size(); ++i)
    if (a.controls[i].rect != b.controls[i].rect || a.controls[i].moved != b.controls[i].moved) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzFile file(".txt");
  const std::string& path = file.Write(data, size);
  TStyleConfig config = WithControls();
  config.BeginRead();
  if (!ReadStyleConfigFile(path, config)) std::abort();  // a readable file far below the size limit
  for (const auto& hole : config.holes)
    if (hole.size() < 3 || hole.size() > static_cast<size_t>(kMaxHolePoints)) std::abort();

  TStyleConfig byLines = WithControls();
  byLines.BeginRead();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    ApplyStyleConfigLine(byLines, text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  if (!Same(config, byLines)) std::abort();

  TStyleConfig again = config;
  again.BeginRead();
  if (!ReadStyleConfigFile(path, again) || !Same(config, again)) std::abort();
  return 0;
}
