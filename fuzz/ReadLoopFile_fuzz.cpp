// Any bytes as a loop file. Whatever the reader makes of them must write out and read back
// to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frontend/LoopDocument.h"

namespace {

struct TSession {
  TDirectHostLink host;
  TFixedDialogService dialogs{TDialogAnswer::Cancel};
  TEngine engine{host, dialogs};
  TLoopDocument document{engine};
  TSession() { engine.CreateInitialSong(); }
  std::vector<uint8_t> Image() {
    return BuildLoopImage(engine.Song(), engine.Playlist(), document.Extras());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSession first, second;
  if (first.document.ReadLoopData(data, size) != LoopRead) return 0;
  const std::vector<uint8_t> image = first.Image();
  if (second.document.ReadLoopData(image.data(), image.size()) != LoopRead) std::abort();
  if (second.Image() != image) std::abort();
  return 0;
}
