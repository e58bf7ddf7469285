#pragma once
// The loop info text: paragraphs of formatted runs and pictures, with a small RTF codec.
// The engine keeps the text in this form; the info windows turn it into their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TCharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 20;              // font size in half points, as RTF counts it
  std::optional<uint32_t> colour;   // 0x00BBGGRR; none = the editor's text colour
  bool operator==(const TCharFormat&) const = default;
};

// A run of text in one format, or a picture when png is not empty.
struct TTextRun {
  TCharFormat format;
  std::string text;            // UTF-8; a line break inside a paragraph is '\n'
  std::vector<uint8_t> png;    // a whole PNG file
  int widthTwips = 0;          // shown size; 0 = the picture's own size at 96 dpi
  int heightTwips = 0;
  bool IsPicture() const { return !png.empty(); }
  bool operator==(const TTextRun&) const = default;
};

struct TParagraph {
  std::vector<TTextRun> runs;
  bool operator==(const TParagraph&) const = default;
};

struct TRichText {
  std::vector<TParagraph> paragraphs;

  bool Empty() const;
  std::string PlainText() const;  // paragraphs joined by '\n', pictures left out
  // Lines separated by CR LF, CR or LF become paragraphs. Text that is not valid UTF-8 is
  // taken as Windows-1252, the encoding of older loop files.
  static TRichText FromPlainText(std::string_view text);
  // Adjacent text runs of one format merged, empty runs and a trailing empty paragraph of
  // an otherwise empty text dropped: equal texts compare equal.
  TRichText Normalised() const;
  bool operator==(const TRichText&) const = default;
};

// True when the bytes start like an RTF document ("{\rtf").
bool LooksLikeRtf(std::string_view data);

// Writes an RTF document. The output depends only on the normalised text, and reading it
// back gives that normalised text, so a read and write of our own output is byte-exact.
std::string WriteRtf(const TRichText& text);

// Reads paragraphs, bold, italic, underline, font size, colour and PNG pictures; every
// other group and control word is skipped. Any input is safe: the result is at worst empty.
TRichText ReadRtf(std::string_view data);

// Text that is valid UTF-8 is kept; otherwise each byte is read as Windows-1252.
std::string ToUtf8(std::string_view text);
