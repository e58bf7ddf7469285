/*
 * Tests the RTF writer and reader of the rich-text model, and its plain-text conversion. The
 * helpers below build texts from paragraphs of runs. Most checks write a text with WriteRtf, read
 * it back with ReadRtf and compare. Other cases feed hand-written RTF, embedded pictures and
 * malformed input straight to ReadRtf and check the runs it gives.
 */
#include "formats/RichText.h"

#include <gtest/gtest.h>

#include <string>

#include "support/LoopBytes.h"

namespace {

// Builds a run that holds only text; the members after the text stay empty or zero, as in a run
// without a picture.
TTextRun Text(std::string text, TCharFormat format = {}) { return TTextRun{format, std::move(text), {}, 0, 0}; }

// An empty colour means the run refers to no colour table entry.
TCharFormat Format(bool bold, bool italic, bool underline, int halfPoints, std::optional<uint32_t> colour = {}) {
  TCharFormat f;
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  f.halfPoints = halfPoints;
  f.colour = colour;
  return f;
}

// Each inner list becomes one paragraph, and an empty list gives a paragraph with no runs.
TRichText Paragraphs(std::vector<std::vector<TTextRun>> paragraphs) {
  TRichText text;
  for (auto& runs : paragraphs) text.paragraphs.push_back(TParagraph{std::move(runs)});
  return text;
}

TEST(RichText, WriterOutputIsExactAndPlain) {
  const TRichText text = Paragraphs({{Text("Hi {x}\\")}, {Text("\xc3\x96", Format(true, false, false, 20, 0x0000FF))}});
  EXPECT_EQ(WriteRtf(text),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
            "{\\colortbl ;\\red255\\green0\\blue0;}\n"
            "\\pard\\plain\\f0\\fs20 Hi \\{x\\}\\\\\\par\n"
            "{\\b\\cf1 \\u214?}}");
}

TEST(RichText, OwnOutputReadsBackAndWritesTheSameBytes) {
  TTextRun picture;
  picture.png = TinyPng();
  TTextRun scaled = picture;
  scaled.widthTwips = 600;
  scaled.heightTwips = 90;
  const TRichText text = Paragraphs({
      {Text("plain "), Text("bold", Format(true, false, false, 20)), Text(" italic", Format(false, true, false, 20)),
       Text("under", Format(false, false, true, 20)), Text("big", Format(true, true, true, 48, 0x00336699))},
      {},  // an empty paragraph in the middle
      {picture, Text("\tafter\nline", Format(false, false, false, 16, 0x00FF0000)), scaled},
      {Text("\xe2\x82\xac \xf0\x9f\xa5\x81 \xc3\xa9 { } \\ 0", Format(false, false, false, 20, 0x00336699))},
      {},  // and one at the end
  });
  // The text mixes every format flag, several sizes and colours, pictures with and without a set
  // size, tabs, line breaks, characters beyond one UTF-16 unit, RTF's special characters and empty
  // paragraphs.
  const std::string rtf = WriteRtf(text);
  const TRichText read = ReadRtf(rtf);
  // Reading gives the normalised form, not the input itself; the unsized picture, for one, comes
  // back with a width of 30.
  EXPECT_EQ(read, text.Normalised());
  EXPECT_EQ(read.paragraphs[2].runs[0].widthTwips, 30) << "an unsized picture shows at its own size";
  EXPECT_EQ(read.paragraphs[2].runs[2].widthTwips, 600);
  EXPECT_EQ(read.paragraphs[2].runs[2].png, TinyPng());
  // Writing what was read must give the first output byte for byte.
  EXPECT_EQ(WriteRtf(read), rtf);
  EXPECT_EQ(WriteRtf(TRichText{}), WriteRtf(ReadRtf(WriteRtf(TRichText{}))));
}

TEST(RichText, ReadsARichEditStreamWithTablesEscapesAndUnicode) {
  // The space that ends a control word is not text, so the two spaces after \b0 give the single
  // leading space of " and ".
  const TRichText text = ReadRtf(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}"
      "{\\f1\\fswiss Arial;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
      "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1031\\f0\\fs17 Caf\\'e9 "
      "\\cf1\\b red bold\\cf0\\b0  and \\i italic\\i0\\par\r\n"
      "\\ul under\\ulnone  \\cf2\\fs28 big\\par\r\n"
      "\\u8364?uro \\uc2\\u8364xxdone\\tab\\~x\\line y\\par\r\n"
      "}\r\n");
  const TRichText expected = Paragraphs({
      {Text("Caf\xc3\xa9 ", Format(false, false, false, 17)), Text("red bold", Format(true, false, false, 17, 0x0000FF)),
       Text(" and ", Format(false, false, false, 17)), Text("italic", Format(false, true, false, 17))},
      {Text("under", Format(false, false, true, 17)), Text(" ", Format(false, false, false, 17)),
       Text("big", Format(false, false, false, 28, 0x008000))},
      {Text("\xe2\x82\xac" "uro \xe2\x82\xac" "done\t\xc2\xa0x\ny", Format(false, false, false, 28, 0x008000))},
      {},
  });
  EXPECT_EQ(text, expected);
}

TEST(RichText, KeepsPngPicturesAndSkipsEverythingElseAroundThem) {
  std::string hex;
  // Hex-encodes the PNG for a picture body, two upper-case digits per byte.
  for (uint8_t b : TinyPng()) {
    static const char kHex[] = "0123456789ABCDEF";
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  const std::vector<uint8_t> png = TinyPng();
  const std::string binary(png.begin(), png.end());
  const TRichText text = ReadRtf(
      "{\\rtf1 A"
      "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn abc}{\\sv 12}}}\\pngblip\\picwgoal100\\pichgoal200\\picscalex50 " + hex + "}}"
      "{\\nonshppict{\\pict\\wmetafile8 " + hex + "}}"
      "B{\\pict\\jpegblip " + hex + "}"
      "C{\\pict\\pngblip\\bin" + std::to_string(binary.size()) + " " + binary + "}"
      "{\\object\\objemb{\\*\\objdata 0102}{\\result{\\pict\\pngblip " + hex + "}}}"
      "{\\pict\\pngblip 0011}"  // not a PNG
      "}");
  ASSERT_EQ(text.paragraphs.size(), 1u);
  const auto& runs = text.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 5u) << "the metafile twin, the JPEG and the broken PNG are left out";
  EXPECT_EQ(runs[0].text, "A");
  EXPECT_EQ(runs[1].png, png);
  // picwgoal100 scaled by picscalex50 gives 50 twips; with no picscaley the height stays at its
  // goal of 200.
  EXPECT_EQ(runs[1].widthTwips, 50);
  EXPECT_EQ(runs[1].heightTwips, 200);
  // Once the JPEG between B and C is dropped, the two runs beside it share one format and read as
  // one run.
  EXPECT_EQ(runs[2].text, "BC");
  EXPECT_EQ(runs[3].png, png) << "\\bin data";
  EXPECT_EQ(runs[4].png, png) << "an embedded object shows its result picture";
  EXPECT_EQ(runs[4].widthTwips, 30);
}

TEST(RichText, PicturesOfAnAbsurdSizeAreLeftOut) {
  // The cases bound the limit: each side may be at most 4096, and an area of 4096 × 1024 is kept
  // while 2049 × 2048 is not.
  struct Case { uint32_t width, height; bool kept; } cases[] = {
      {2, 3, true}, {4096, 1024, true}, {4097, 1, false}, {1, 4097, false}, {2049, 2048, false}, {0x7FFFFFFF, 1, false}};
  for (const auto& c : cases) {
    std::vector<uint8_t> png = TinyPng();  // the header's size is all that is looked at
    for (int b = 0; b < 4; ++b) {
      // Bytes 16 to 23 of a PNG hold the header's width and height, big-endian, so only the
      // claimed size changes.
      png[16 + b] = static_cast<uint8_t>(c.width >> (24 - 8 * b));
      png[20 + b] = static_cast<uint8_t>(c.height >> (24 - 8 * b));
    }
    const std::string binary(png.begin(), png.end());
    const TRichText text =
        ReadRtf("{\\rtf1 A{\\pict\\pngblip\\bin" + std::to_string(binary.size()) + " " + binary + "}}");
    ASSERT_EQ(text.paragraphs.size(), 1u);
    // A kept picture adds a run after A, and a refused one leaves only the text.
    EXPECT_EQ(text.paragraphs[0].runs.size(), c.kept ? 2u : 1u) << c.width << " x " << c.height;
  }
}

TEST(RichText, PlainTextBecomesParagraphs) {
  // CR LF, a lone CR and a lone LF each end a paragraph, and PlainText joins paragraphs with LF.
  EXPECT_EQ(TRichText::FromPlainText("one\r\ntwo\rthree\nfour").PlainText(), "one\ntwo\nthree\nfour");
  // Bytes that are not valid UTF-8 are read as Windows-1252 and come out as UTF-8.
  EXPECT_EQ(TRichText::FromPlainText("caf\xe9 \x80").PlainText(), "caf\xc3\xa9 \xe2\x82\xac") << "Windows-1252";
  EXPECT_EQ(TRichText::FromPlainText("caf\xc3\xa9").PlainText(), "caf\xc3\xa9") << "UTF-8 stays";
  // Control characters are dropped, but a tab is kept.
  EXPECT_EQ(TRichText::FromPlainText("a\x01\x1b" "b\tc").PlainText(), "ab\tc");
  EXPECT_TRUE(TRichText::FromPlainText("").Empty());
  EXPECT_TRUE(LooksLikeRtf("{\\rtf1}"));
  EXPECT_FALSE(LooksLikeRtf("{\\rt"));
}

TEST(RichText, HostileInputGivesTextNotHarm) {
  // Nesting far deeper than any real document must still read down to its text.
  const std::string deep(200000, '{');
  const char* const cases[] = {
      "", "}", "}}}}{", "\\", "{\\rtf1 \\'", "{\\rtf1 \\'g1", "{\\rtf1 \\bin999999999 abc}",
      "{\\rtf1 \\bin-5 abc}", "{\\rtf1 \\u-1?\\u55296?\\u56320?\\u0 x}", "{\\rtf1 \\uc999999999999\\u65 abcdef}",
      "{\\rtf1 \\fs99999999999999999999 \\fs-4 \\cf99 \\cf-1 x}", "{\\rtf1 {\\colortbl \\red999;}\\cf1 x}",
      "{\\rtf1 {\\pict\\pngblip\\picwgoal-5\\picscalex0 89504e47}}", "{\\rtf1 {\\pict{\\pict\\pngblip}}}",
      "{\\rtf1 \\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa123456789012345678901234 x",
  };
  for (const char* input : cases) {
    const TRichText text = ReadRtf(input);
    EXPECT_FALSE(text.paragraphs.empty()) << input;
    // Whatever the input, the result has at least one paragraph and survives a round trip
    // unchanged.
    EXPECT_EQ(ReadRtf(WriteRtf(text)), text) << input;
  }
  EXPECT_EQ(ReadRtf(deep + "x").PlainText(), "x");
  EXPECT_EQ(ReadRtf("{\\rtf1 {\\b \\u55357?\\u56833?}}").PlainText(), "\xf0\x9f\x98\x81") << "a surrogate pair";
  // A high surrogate without its partner must not swallow the character after it.
  EXPECT_EQ(ReadRtf("{\\rtf1 \\u55357?x}").PlainText(), "\xef\xbf\xbdx") << "a lone high surrogate";
}

}  // namespace
