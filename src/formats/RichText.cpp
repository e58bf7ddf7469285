/*
 * Converts between TRichText (paragraphs of formatted text runs and PNG pictures) and RTF, and
 * turns text of unknown encoding into UTF-8. Normalised is the shared gate: FromPlainText returns
 * its result, WriteRtf writes only its output, and the reader returns it, so sizes, colours,
 * pictures and control characters are clamped and cleaned the same way on every path. The writer
 * emits only constructs the reader understands, with plain text at the default size outside any
 * group. The reader is a single pass over the bytes that keeps a stack of group states, copied on
 * each '{' and dropped on '}', and appends emitted characters to the current paragraph's runs.
 */
#include "formats/RichText.h"

#include "formats/PictureLimits.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Lower bound for font sizes in both Normalised and the \fs handler, so a size of 0 or less never
// reaches a run.
constexpr int kMinHalfPoints = 1;
constexpr int kMaxHalfPoints = 3276;  // 1638 points, the largest size RTF editors offer
constexpr int kMaxTwips = 1000000;    // about 17 metres: any larger picture size is nonsense
constexpr int kTwipsPerPixel = 15;    // at 96 dpi
// Groups deeper than this are counted in overflowDepth_ instead of pushed, so nested braces cannot
// grow the state stack without bound.
constexpr size_t kMaxGroupDepth = 1000;

// Windows-1252 bytes 0x80..0x9F; the five undefined ones keep their own value.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes outside 0x80..0x9F map to the code point of the same value, where Windows-1252 agrees with
// Latin-1; for example 0xE9 gives U+00E9.
uint32_t Cp1252ToUnicode(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

// Picks the 1 to 4 byte form by range. For example U+00E9: 0xE9 >> 6 = 3 gives 0xC3, and 0xE9 &
// 0x3F = 0x29 gives 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is not valid
// (overlong forms, surrogates and values above U+10FFFF included).
size_t DecodeUtf8(std::string_view text, size_t i, uint32_t& cp) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b0 = byte(i);
  size_t length;
  uint32_t minimum;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    // Example: bytes C3 A9 give cp = 3, then (3 << 6) | 0x29 = 0xE9, which is at least the minimum
    // 0x80, so the length 2 is returned.
    length = 2, cp = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // Checks the whole sequence fits before reading continuation bytes, so a sequence cut off at the
  // end reads nothing past the text.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The minimum per length rejects overlong forms: C1 81 decodes to 0x41, below 0x80, so it
  // returns 0.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Empty text counts as valid.
bool IsValidUtf8(std::string_view text) {
  uint32_t cp;
  for (size_t i = 0; i < text.size();) {
    const size_t n = DecodeUtf8(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Control characters other than tab and line break have no place in the text.
std::string CleanText(std::string_view text) {
  // Filtering runs on the UTF-8 form; every byte of a multi-byte sequence is 0x80 or above, so
  // sequences always stay whole while single control bytes, CR included, are dropped.
  std::string utf8 = ToUtf8(text);
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8)
    if (static_cast<uint8_t>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
  return out;
}

// Needs at least 24 bytes: the 8-byte PNG signature, the first chunk's 4-byte length and 4-byte
// type, which must be IHDR, then big-endian width at offset 16 and height at offset 20.
bool PngSize(const std::vector<uint8_t>& png, int& width, int& height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (png.size() < 24 || std::memcmp(png.data(), kSignature, 8) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0)
    return false;
  const auto be32 = [&](size_t at) {
    return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
  };
  const uint32_t w = be32(16), h = be32(20);
  if (!PictureSizeIsSane(w, h)) return false;  // dropped like any picture that is not a PNG
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Multiplies in 64 bits before capping: 100 pixels give 1500 twips, while 100000 pixels give
// 1500000, capped to 1000000.
int PixelsToTwips(int pixels) {
  return static_cast<int>(std::min<int64_t>(int64_t{pixels} * kTwipsPerPixel, kMaxTwips));
}

}  // namespace

// The choice is made for the whole string: one invalid sequence makes every byte be reread as
// Windows-1252, including bytes that formed valid sequences; for example the lone byte 0xE9
// becomes C3 A9.
std::string ToUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(out, Cp1252ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

// ---------------------------------------------------------------- TRichText

bool TRichText::Empty() const {
  // True with no paragraphs, and also for any number of paragraphs whose runs are all empty text;
  // a single picture makes it false.
  return std::all_of(paragraphs.begin(), paragraphs.end(), [](const TParagraph& p) {
    return std::all_of(p.runs.begin(), p.runs.end(),
                       [](const TTextRun& r) { return !r.IsPicture() && r.text.empty(); });
  });
}

// n paragraphs give n-1 separators; a '\n' line break inside a run comes out the same as a
// paragraph break.
std::string TRichText::PlainText() const {
  std::string out;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    if (p > 0) out += '\n';
    for (const auto& run : paragraphs[p].runs)
      if (!run.IsPicture()) out += run.text;
  }
  return out;
}

// Every line break pushes a paragraph, even an empty one, and the final endLine always runs: "a\n"
// gives two paragraphs, the second empty, and empty input gives one empty paragraph. Runs take the
// default TCharFormat.
TRichText TRichText::FromPlainText(std::string_view text) {
  const std::string utf8 = ToUtf8(text);
  TRichText result;
  TParagraph paragraph;
  std::string line;
  const auto endLine = [&] {
    if (!line.empty()) paragraph.runs.push_back(TTextRun{{}, line, {}, 0, 0});
    result.paragraphs.push_back(std::move(paragraph));
    paragraph = {};
    line.clear();
  };
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\r') {
      // Skips the LF of a CR LF pair so it ends one line, not two.
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      endLine();
    } else if (c == '\n') {
      endLine();
    } else {
      line += c;
    }
  }
  endLine();
  // Normalising removes remaining control characters except tab, and drops the empty runs that
  // blank lines never produce anyway.
  return result.Normalised();
}

// Keeps the paragraph count, empty paragraphs included, adding one empty paragraph only when there
// are none. Pictures are never merged with anything, so two text runs of one format either side of
// a picture stay separate.
TRichText TRichText::Normalised() const {
  TRichText out;
  for (const auto& paragraph : paragraphs) {
    TParagraph clean;
    for (const auto& run : paragraph.runs) {
      if (run.IsPicture()) {
        int w = 0, h = 0;
        // A picture whose bytes fail the PNG header or size check is dropped.
        if (!PngSize(run.png, w, h)) continue;
        TTextRun picture;
        picture.png = run.png;
        // An explicit size is capped; a size of 0 falls back to the pixel size, so a 200 x 100
        // pixel PNG with no size becomes 3000 x 1500 twips.
        picture.widthTwips = run.widthTwips > 0 ? std::min(run.widthTwips, kMaxTwips) : PixelsToTwips(w);
        picture.heightTwips = run.heightTwips > 0 ? std::min(run.heightTwips, kMaxTwips) : PixelsToTwips(h);
        clean.runs.push_back(std::move(picture));
        continue;
      }
      std::string text = CleanText(run.text);
      if (text.empty()) continue;
      TCharFormat format = run.format;
      // Clamping comes before the comparison below, so runs whose sizes differ only outside the
      // range, such as 0 and 1, merge.
      format.halfPoints = std::clamp(format.halfPoints, kMinHalfPoints, kMaxHalfPoints);
      // Keeps only the three colour bytes of the 0x00BBGGRR layout.
      if (format.colour) format.colour = *format.colour & 0x00FFFFFF;
      if (!clean.runs.empty() && !clean.runs.back().IsPicture() && clean.runs.back().format == format)
        clean.runs.back().text += text;
      else
        clean.runs.push_back(TTextRun{format, std::move(text), {}, 0, 0});
    }
    out.paragraphs.push_back(std::move(clean));
  }
  if (out.paragraphs.empty()) out.paragraphs.emplace_back();
  return out;
}

// substr shortens to what is there, so input under 5 bytes simply fails the comparison.
bool LooksLikeRtf(std::string_view data) { return data.substr(0, 5) == "{\\rtf"; }

// ---------------------------------------------------------------- writing

namespace {

void AppendEscapedText(std::string& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    const size_t n = DecodeUtf8(utf8, i, cp);  // the text is normalised, so always valid
    // Advancing by at least 1 keeps the loop moving even if a sequence did not decode.
    i += n ? n : 1;
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\tab ";
    } else if (cp == '\n') {
      out += "\\line ";
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      // \u takes a signed 16-bit number; characters beyond 16 bits go as a surrogate pair.
      const auto unit = [&out](uint32_t u) {
        out += "\\u" + std::to_string(u >= 0x8000 ? static_cast<int>(u) - 0x10000 : static_cast<int>(u)) + "?";
      };
      if (cp >= 0x10000) {
        unit(0xD800 + ((cp - 0x10000) >> 10));
        unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        unit(cp);
      }
    }
  }
}

// \picw and \pich carry the pixel size from the PNG header and the goals carry the twips size; the
// PNG follows as two lowercase hex digits per byte.
void AppendPicture(std::string& out, const TTextRun& run) {
  int w = 0, h = 0;
  PngSize(run.png, w, h);
  out += "{\\pict\\pngblip\\picw" + std::to_string(w) + "\\pich" + std::to_string(h) + "\\picwgoal" +
         std::to_string(run.widthTwips) + "\\pichgoal" + std::to_string(run.heightTwips) + "\n";
  static const char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < run.png.size(); ++i) {
    out += kHex[run.png[i] >> 4];
    out += kHex[run.png[i] & 15];
    // Breaks the line after every 64 bytes (128 digits) but not after the last byte; the reader
    // ignores line breaks.
    if (i % 64 == 63 && i + 1 < run.png.size()) out += '\n';
  }
  out += "}";
}

}  // namespace

std::string WriteRtf(const TRichText& input) {
  // Working only on the normalised copy is what makes the output depend only on the normalised
  // text.
  const TRichText text = input.Normalised();
  const TCharFormat plain;

  std::vector<uint32_t> colours;  // in order of first use; RTF index = position + 1
  for (const auto& paragraph : text.paragraphs)
    for (const auto& run : paragraph.runs)
      if (run.format.colour && std::find(colours.begin(), colours.end(), *run.format.colour) == colours.end())
        colours.push_back(*run.format.colour);

  // The '\n' after header parts is ignored by the reader, so it does not become text.
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n";
  if (!colours.empty()) {
    // The leading ';' is the empty entry 0, which the reader turns into "no colour"; that is why
    // the first colour is \cf1.
    out += "{\\colortbl ;";
    for (uint32_t c : colours)
      out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
             std::to_string((c >> 16) & 0xFF) + ";";
    out += "}\n";
  }
  // \fs20 matters: the reader's \plain resets to 24 half points, and \fs20 brings plain runs back
  // to TCharFormat's default of 20, so they read back equal to plain and need no group.
  out += "\\pard\\plain\\f0\\fs20 ";
  for (size_t p = 0; p < text.paragraphs.size(); ++p) {
    if (p > 0) out += "\\par\n";
    for (const auto& run : text.paragraphs[p].runs) {
      if (run.IsPicture()) {
        AppendPicture(out, run);
        continue;
      }
      // Only runs equal to the default format skip the group; any other run differs in at least
      // one of the properties written below, so its group always starts with a control word.
      if (run.format == plain) {
        AppendEscapedText(out, run.text);
        continue;
      }
      // The braces scope the run's control words: the reader drops the group's state at '}',
      // returning to the plain format.
      out += "{";
      if (run.format.bold) out += "\\b";
      if (run.format.italic) out += "\\i";
      if (run.format.underline) out += "\\ul";
      if (run.format.halfPoints != plain.halfPoints) out += "\\fs" + std::to_string(run.format.halfPoints);
      if (run.format.colour) {
        const auto at = std::find(colours.begin(), colours.end(), *run.format.colour) - colours.begin();
        out += "\\cf" + std::to_string(at + 1);
      }
      // The space ends the last control word; the reader consumes exactly one space after a word,
      // so it is not taken as text.
      out += " ";
      AppendEscapedText(out, run.text);
      out += "}";
    }
  }
  out += "}";
  return out;
}

// ---------------------------------------------------------------- reading

namespace {

// Decides what bytes and control words mean in the current group: Text emits characters,
// ColourTable collects entries, Picture collects hex data, and Skip and FontTable ignore bytes.
enum class TDestination { Text, Skip, FontTable, ColourTable, Picture };

struct TGroupState {
  TCharFormat format;
  TDestination destination = TDestination::Text;
  int unicodeSkip = 1;  // \uc: fallback characters after each \u
  // Set by \object and inherited by its child groups, so a \result nested anywhere inside the
  // object can switch back to Text.
  bool inObject = false;
};

struct TPictureInProgress {
  // Equal to the stack size when \pict was seen, so the picture ends when that same group closes.
  size_t depth = 0;  // the group that holds \pict
  bool png = false;
  std::vector<uint8_t> data;
  // Holds the first hex digit of a byte; -1 means none, and an odd final digit is dropped.
  int pendingNibble = -1;
  int64_t goalWidth = 0, goalHeight = 0;
  // Percentages; 100 leaves the goal size unchanged.
  int64_t scaleX = 100, scaleY = 100;
};

class TRtfReader {
 public:
  explicit TRtfReader(std::string_view data) : in_(data) {}

  // The base state below the document's own group starts at 24 half points; the loop stops at end
  // of input or when the document group closes, and the last paragraph is kept even if the braces
  // never close.
  TRichText Read() {
    stack_.push_back(TGroupState{});
    stack_.back().format.halfPoints = 24;  // RTF's own default size
    while (pos_ < in_.size() && !done_) Step();
    EndParagraph();
    return result_.Normalised();
  }

 private:
  TGroupState& State() { return stack_.back(); }

  void Step() {
    const char c = in_[pos_++];
    switch (c) {
      case '{':
        pendingSkip_ = 0;
        if (stack_.size() < kMaxGroupDepth) {
          TGroupState child = stack_.back();
          // Groups inside a picture are its properties, never picture data.
          if (child.destination == TDestination::Picture) child.destination = TDestination::Skip;
          stack_.push_back(child);
        } else {
          ++overflowDepth_;
        }
        // A \* applies only to the word right after it, not to a later group.
        starSeen_ = false;
        break;
      case '}':
        pendingSkip_ = 0;
        CloseGroup();
        break;
      case '\\':
        ControlSequence();
        break;
      case '\r':
      case '\n':
        // Raw line breaks in RTF are formatting only.
        break;
      default:
        PlainByte(static_cast<uint8_t>(c));
        break;
    }
  }

  void CloseGroup() {
    // Closing braces first pay off the groups that were never pushed beyond the depth limit, so
    // the pushed stack stays in step with the braces.
    if (overflowDepth_ > 0) {
      --overflowDepth_;
      return;
    }
    if (picture_ && picture_->depth == stack_.size()) FinishPicture();
    // With the base state plus the document group left, this brace closes the document: for
    // "{\rtf1 a}" the stack is 2 here, and anything after it is ignored.
    if (stack_.size() <= 2) {
      done_ = true;  // the document's own group ends
      return;
    }
    stack_.pop_back();
  }

  void PlainByte(uint8_t byte) {
    switch (State().destination) {
      case TDestination::Picture:
        HexDigit(byte);
        return;
      case TDestination::ColourTable:
        if (byte == ';') EndColour();
        return;
      case TDestination::Text:
        if (pendingSkip_ > 0) {
          --pendingSkip_;
          return;
        }
        // Tab is below 0x20, so only one of these two lines can emit; other control bytes are
        // dropped.
        if (byte == '\t') Emit('\t');
        if (byte >= 0x20) Emit(Cp1252ToUnicode(byte));
        return;
      default:
        return;
    }
  }

  void ControlSequence() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (IsLetter(c)) {
      ControlWord();
      return;
    }
    ++pos_;
    // \'xx reads two hex digits; on a bad digit it stops having consumed the good ones and emits
    // nothing. A complete \'xx counts as one fallback character.
    if (c == '\'') {
      int value = 0;
      for (int k = 0; k < 2; ++k) {
        const int digit = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
        if (digit < 0) return;
        value = value * 16 + digit;
        ++pos_;
      }
      if (ConsumeFallback()) return;
      if (State().destination == TDestination::Text) Emit(Cp1252ToUnicode(static_cast<uint8_t>(value)));
      return;
    }
    if (c == '*') {
      starSeen_ = true;
      return;
    }
    if (ConsumeFallback()) return;
    if (State().destination != TDestination::Text) return;
    // Control symbols: \~ becomes U+00A0, \_ becomes a plain hyphen, and a backslash before a raw
    // line break ends the paragraph.
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Emit(static_cast<uint8_t>(c));
        break;
      case '~':
        Emit(0x00A0);
        break;
      case '_':
        Emit('-');
        break;
      case '\r':
      case '\n':
        EndParagraph();
        break;
      default:
        break;  // \- (optional hyphen), \| and others carry no text
    }
  }

  void ControlWord() {
    std::string word;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) {
      // Letters past 32 are still consumed but not stored, so an overlong word can match nothing
      // listed.
      if (word.size() < 32) word += in_[pos_];
      ++pos_;
    }
    bool hasParam = false;
    bool negative = false;
    int64_t param = 0;
    // A '-' counts as a sign only when a digit follows it.
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      hasParam = true;
      // Capping at 1000000000 keeps the 64-bit value from overflowing on long digit runs.
      param = std::min<int64_t>(param * 10 + (in_[pos_] - '0'), 1000000000);
      ++pos_;
    }
    if (negative) param = -param;
    // The single space after a word is its delimiter, not text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;

    const bool star = starSeen_;
    starSeen_ = false;

    // Handled before fallback and destination checks because the raw bytes must be jumped over in
    // any destination; the count is clamped to the remaining input, so a negative or huge
    // parameter cannot move past the end.
    if (word == "bin") {  // raw bytes follow, whatever the destination
      const size_t count = static_cast<size_t>(std::clamp<int64_t>(param, 0, static_cast<int64_t>(in_.size() - pos_)));
      if (State().destination == TDestination::Picture && picture_)
        picture_->data.insert(picture_->data.end(), in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                              in_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
      pos_ += count;
      return;
    }
    if (ConsumeFallback()) return;

    TGroupState& state = State();
    // Inside a skipped group only \result of an object returns to text; every other word is
    // ignored, and child groups inherit Skip.
    if (state.destination == TDestination::Skip) {
      if (word == "result" && state.inObject) state.destination = TDestination::Text;
      return;
    }
    if (IsSkippedDestination(word)) {
      state.destination = TDestination::Skip;
      return;
    }
    // Leaving the destination unchanged lets the \pict inside this group be read.
    if (word == "shppict") return;  // holds the picture itself; its fallback twin is skipped
    if (word == "object") {
      state.destination = TDestination::Skip;
      state.inObject = true;
      return;
    }
    if (word == "fonttbl") {
      state.destination = TDestination::FontTable;
      return;
    }
    if (word == "colortbl") {
      state.destination = TDestination::ColourTable;
      colours_.clear();
      colour_ = {};
      return;
    }
    if (word == "pict") {
      // Only one picture at a time, and only from text; a second or nested \pict is skipped.
      if (state.destination == TDestination::Text && !picture_) {
        state.destination = TDestination::Picture;
        picture_ = TPictureInProgress{};
        picture_->depth = stack_.size();
      } else {
        state.destination = TDestination::Skip;
      }
      return;
    }
    // Known destinations were matched above, so \* reaches here only for unknown ones.
    if (star) {  // an ignorable destination we do not know
      state.destination = TDestination::Skip;
      return;
    }

    switch (state.destination) {
      case TDestination::ColourTable:
        // The comma operator marks the entry as set along with the channel.
        if (word == "red") colour_.r = ClampByte(param), colour_.set = true;
        if (word == "green") colour_.g = ClampByte(param), colour_.set = true;
        if (word == "blue") colour_.b = ClampByte(param), colour_.set = true;
        return;
      case TDestination::Picture:
        PictureWord(word, param);
        return;
      case TDestination::Text:
        TextWord(word, hasParam, param);
        return;
      default:
        return;
    }
  }

  void TextWord(const std::string& word, bool hasParam, int64_t param) {
    TCharFormat& format = State().format;
    // \b and \b1 turn bold on, \b0 turns it off.
    const bool on = !hasParam || param != 0;
    if (word == "par" || word == "row") {
      EndParagraph();
    } else if (word == "line") {
      Emit('\n');
    } else if (word == "tab" || word == "cell") {
      Emit('\t');
    } else if (word == "u") {
      UnicodeUnit(param);
      pendingSkip_ = State().unicodeSkip;
    } else if (word == "uc") {
      State().unicodeSkip = static_cast<int>(std::clamp<int64_t>(param, 0, 16));
    } else if (word == "b") {
      format.bold = on;
    } else if (word == "i") {
      format.italic = on;
    } else if (word == "ulnone") {
      format.underline = false;
    } else if (word == "ul" || word == "uld" || word == "uldash" || word == "uldb" || word == "ulth" ||
               word == "ulw" || word == "ulwave") {
      // Every underline style is read as plain underline.
      format.underline = on;
    } else if (word == "plain") {
      format = TCharFormat{};
      format.halfPoints = 24;
    } else if (word == "fs") {
      // Zero or negative sizes leave the current size unchanged.
      if (param > 0) format.halfPoints = static_cast<int>(std::clamp<int64_t>(param, kMinHalfPoints, kMaxHalfPoints));
    } else if (word == "cf") {
      // Entry 0 of the table is usually the empty "auto" entry.
      format.colour = (param >= 0 && param < static_cast<int64_t>(colours_.size()))
                          ? colours_[static_cast<size_t>(param)]
                          : std::nullopt;
    } else if (word == "emdash") {
      Emit(0x2014);
    } else if (word == "endash") {
      Emit(0x2013);
    } else if (word == "bullet") {
      Emit(0x2022);
    } else if (word == "lquote") {
      Emit(0x2018);
    } else if (word == "rquote") {
      Emit(0x2019);
    } else if (word == "ldblquote") {
      Emit(0x201C);
    } else if (word == "rdblquote") {
      Emit(0x201D);
    }
  }

  void PictureWord(const std::string& word, int64_t param) {
    TPictureInProgress& p = *picture_;
    // The last blip word seen decides; only PNG data is kept later.
    if (word == "pngblip") p.png = true;
    else if (word == "jpegblip" || word == "emfblip" || word == "wmetafile" || word == "macpict" ||
             word == "dibitmap" || word == "wbitmap" || word == "pmmetafile")
      p.png = false;
    else if (word == "picwgoal") p.goalWidth = std::clamp<int64_t>(param, 0, kMaxTwips);
    else if (word == "pichgoal") p.goalHeight = std::clamp<int64_t>(param, 0, kMaxTwips);
    else if (word == "picscalex") p.scaleX = std::clamp<int64_t>(param, 1, 10000);
    else if (word == "picscaley") p.scaleY = std::clamp<int64_t>(param, 1, 10000);
  }

  static bool IsSkippedDestination(const std::string& word) {
    static const char* const kSkipped[] = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "annotation", "fldinst", "nonshppict", "objdata", "objclass", "pntext",
        "pntxta", "pntxtb", "listtable", "listoverridetable", "rsidtbl", "revtbl", "filetbl", "xmlnstbl",
        "generator", "themedata", "colorschememapping", "latentstyles", "datastore", "bkmkstart",
        "bkmkend", "txe", "xe", "tc", "pgdsctbl", "template", "private", "userprops"};
    return std::any_of(std::begin(kSkipped), std::end(kSkipped), [&](const char* s) { return word == s; });
  }

  // Characters that are not hex digits, such as spaces, are ignored.
  void HexDigit(uint8_t byte) {
    const int digit = HexValue(static_cast<char>(byte));
    if (digit < 0 || !picture_) return;
    if (picture_->pendingNibble < 0) {
      picture_->pendingNibble = digit;
    } else {
      picture_->data.push_back(static_cast<uint8_t>(picture_->pendingNibble * 16 + digit));
      picture_->pendingNibble = -1;
    }
  }

  void FinishPicture() {
    // picture_ is cleared before any check, so a dropped picture still lets a later \pict start.
    TPictureInProgress p = std::move(*picture_);
    picture_.reset();
    int w = 0, h = 0;
    if (!p.png || !PngSize(p.data, w, h)) return;
    TTextRun run;
    run.png = std::move(p.data);
    // The goal is scaled by percent: goal 1500 twips at 50 percent gives 750. A goal of 0 stays 0,
    // and Normalised then uses the pixel size.
    run.widthTwips = static_cast<int>(std::min<int64_t>(p.goalWidth * p.scaleX / 100, kMaxTwips));
    run.heightTwips = static_cast<int>(std::min<int64_t>(p.goalHeight * p.scaleY / 100, kMaxTwips));
    // A pending high surrogate is written as U+FFFD before the picture, keeping text order.
    FlushSurrogate();
    paragraph_.runs.push_back(std::move(run));
  }

  void EndColour() {
    // Each ';' adds one entry; an entry with no colour word, such as the leading empty one,
    // becomes "no colour". Packing matches TCharFormat's 0x00BBGGRR layout.
    colours_.push_back(colour_.set ? std::optional<uint32_t>(colour_.r | (colour_.g << 8) | (colour_.b << 16))
                                   : std::nullopt);
    colour_ = {};
  }

  // A fallback character after \u is passed over instead of shown.
  bool ConsumeFallback() {
    if (pendingSkip_ <= 0) return false;
    --pendingSkip_;
    return true;
  }

  void UnicodeUnit(int64_t param) {
    // Negative values wrap to 16 bits: -3 becomes 65533.
    uint32_t unit = static_cast<uint32_t>(param < 0 ? param + 65536 : param) & 0xFFFF;
    if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_) {
      // Example: 0xD83D then 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      const uint32_t cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
      highSurrogate_ = 0;
      Emit(cp);
      return;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A second high surrogate while one is pending turns the first into U+FFFD.
      FlushSurrogate();
      highSurrogate_ = unit;
      return;
    }
    // A low surrogate without a preceding high one becomes U+FFFD; a unit of 0 is dropped.
    if (unit >= 0xDC00 && unit <= 0xDFFF) unit = 0xFFFD;
    if (unit != 0) Emit(unit);
  }

  void FlushSurrogate() {
    if (highSurrogate_ == 0) return;
    highSurrogate_ = 0;
    // AppendText rather than Emit, since Emit would call this again.
    AppendText(0xFFFD);
  }

  void Emit(uint32_t cp) {
    FlushSurrogate();
    AppendText(cp);
  }

  void AppendText(uint32_t cp) {
    const TCharFormat& format = State().format;
    // A new run starts when the current group's format differs from the last run's, or after a
    // picture, so pictures never absorb text.
    if (paragraph_.runs.empty() || paragraph_.runs.back().IsPicture() || !(paragraph_.runs.back().format == format))
      paragraph_.runs.push_back(TTextRun{format, {}, {}, 0, 0});
    AppendUtf8(paragraph_.runs.back().text, cp);
  }

  void EndParagraph() {
    // Every call pushes a paragraph, empty ones included.
    FlushSurrogate();
    result_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  static uint32_t ClampByte(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255)); }

  std::string_view in_;
  size_t pos_ = 0;
  bool done_ = false;
  std::vector<TGroupState> stack_;
  size_t overflowDepth_ = 0;
  bool starSeen_ = false;
  int pendingSkip_ = 0;
  uint32_t highSurrogate_ = 0;
  std::vector<std::optional<uint32_t>> colours_;
  struct {
    uint32_t r = 0, g = 0, b = 0;
    bool set = false;
  } colour_;
  std::optional<TPictureInProgress> picture_;
  TParagraph paragraph_;
  TRichText result_;
};

}  // namespace

TRichText ReadRtf(std::string_view data) { return TRtfReader(data).Read(); }
