// Any bytes as RTF. The text found must write out and read back unchanged, and our own
// output must read and write to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const TRichText text = ReadRtf(input);
  const std::string rtf = WriteRtf(text);
  const TRichText again = ReadRtf(rtf);
  if (!(again == text)) std::abort();
  if (WriteRtf(again) != rtf) std::abort();
  const TRichText plain = TRichText::FromPlainText(input);
  if (!(ReadRtf(WriteRtf(plain)) == plain)) std::abort();
  return 0;
}
