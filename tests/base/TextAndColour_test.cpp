/*
 * Pins the colour and text helpers with small worked values. Colours keep red in the low byte, as
 * the hue-0 cases show, and brightness leaves the top byte alone. The text helpers cover key=value
 * lookup, comma fields, command-line switches, dotted version numbers, 64-bit MulDiv64, and style
 * numbers with a "$" hex form.
 */
#include <gtest/gtest.h>

#include <climits>

#include "base/Colour.h"
#include "base/TextUtils.h"

namespace {

TEST(Colour, BrightnessClampsEachChannelAndKeepsTheTopByte) {
  // 0xB0 + 96 and 0xA0 + 96 pass 0xFF and clamp there, 0x90 + 96 gives 0xF0, and the top byte 0x02
  // passes through.
  EXPECT_EQ(ColourBrightness(0x02B0A090, 96), 0x02FFFFF0u);
  EXPECT_EQ(ColourBrightness(0x00203040, -48), 0x00000010u);
  EXPECT_EQ(ColourBrightness(0x00101010, 0), 0x00101010u);
}

TEST(Colour, HLSToColourIsTheStandardConversion) {
  EXPECT_EQ(HLSToColour(0, 0.5, 1), 0x000000FFu);
  EXPECT_EQ(HLSToColour(1.0 / 3, 0.5, 1), 0x0000FF00u);
  EXPECT_EQ(HLSToColour(2.0 / 3, 0.5, 1), 0x00FF0000u);
  EXPECT_EQ(HLSToColour(0.25, 0.87, 0), 0x00DEDEDEu);  // no saturation: grey
  EXPECT_EQ(HLSToColour(0, 0.87, 0.6), 0x00CACAF2u);
}

TEST(Colour, BlendWeighsTheSecondColourByAlpha) {
  EXPECT_EQ(ColourBlend(0, 0x000000FF, 0x00FF0000), 0x000000FFu);
  EXPECT_EQ(ColourBlend(256, 0x000000FF, 0x00FF0000), 0x00FF0000u);
  EXPECT_EQ(ColourBlend(128, 0x00000000, 0x00FFFFFF), 0x007F7F7Fu);
  // A quarter of the way from 0x10 to 0x90 is 0x10 + 0x80 / 4 = 0x30. At 128, the mix of 0 and
  // 0xFF truncates to 0x7F.
  EXPECT_EQ(ColourBlend(64, 0x00000010, 0x00000090), 0x00000030u);
}

TEST(Colour, HueLightnessSaturation) {
  EXPECT_EQ(HLSToColour(0.3, 0.5, 0.0), MakeColour(128, 128, 128));  // grey
  EXPECT_EQ(HLSToColour(0.0, 0.5, 1.0), MakeColour(255, 0, 0));
  EXPECT_EQ(HLSToColour(1.0 / 3, 0.5, 1.0), MakeColour(0, 255, 0));
  EXPECT_EQ(HLSToColour(2.0 / 3, 0.25, 1.0), MakeColour(0, 0, 128));
  EXPECT_EQ(HLSToColour(0.5, 1.0, 1.0), MakeColour(255, 255, 255));
}

TEST(TextUtils, KeyValueMatchesTheWholeKeyBeforeTheFirstEquals) {
  EXPECT_EQ(KeyValue("hint=a=b", "HINT"), "a=b");
  EXPECT_EQ(KeyValue("Hint=", "hint"), "");
  // A different key, no "=", or a space before "=" all give no value, while "Hint=" gives an empty
  // one.
  EXPECT_FALSE(KeyValue("Hints=x", "Hint"));
  EXPECT_FALSE(KeyValue("Hint", "Hint"));
  EXPECT_FALSE(KeyValue("Hint =x", "Hint"));
}

TEST(TextUtils, NextFieldTakesFieldsOffTheFront) {
  std::string text = "ARIAL,$FF,,12";
  EXPECT_EQ(NextField(text), "ARIAL");
  EXPECT_EQ(NextField(text), "$FF");
  EXPECT_EQ(NextField(text), "");
  EXPECT_EQ(NextField(text), "12");
  EXPECT_EQ(text, "");
  EXPECT_EQ(NextField(text), "");
}

TEST(TextUtils, SwitchesVersionsAndMulDiv) {
  EXPECT_TRUE(SwitchPresent({"loop.txp", "/nosplash"}, "/NoSplash"));
  EXPECT_FALSE(SwitchPresent({"/NoSplashes"}, "/NoSplash"));
  // Each dotted part takes three decimal places, so 1.3.66 is 1 * 1000000 + 3 * 1000 + 66, and a
  // part that is not a number counts as 0.
  EXPECT_EQ(VersionNumber("1.3.66"), 1003066);
  EXPECT_EQ(VersionNumber("2"), 2000000);
  EXPECT_EQ(VersionNumber("1.x.5"), 1000005);
  EXPECT_EQ(MulDiv64(100000, 100000, 1000), 10000000);  // the product needs 64 bits
  EXPECT_EQ(MulDiv64(-7, 3, 2), -10);                    // truncates toward zero
  EXPECT_EQ(MulDiv64(5, 5, 0), 0);
  // A quotient beyond the int range comes back as INT_MAX.
  EXPECT_EQ(MulDiv64(INT_MAX, INT_MAX, 1), INT_MAX);
}

TEST(TextUtils, StyleNumbers) {
  EXPECT_EQ(ParseStyleNumber("42"), 42);
  EXPECT_EQ(ParseStyleNumber(" -7 "), -7);
  EXPECT_EQ(ParseStyleNumber("$FF"), 255);
  // Hex takes all 32 bits, so $FFFFFFFF wraps to -1, while a ninth hex digit or a decimal past
  // INT_MAX is rejected.
  EXPECT_EQ(ParseStyleNumber("$FFFFFFFF"), -1);
  EXPECT_EQ(ParseStyleNumber("-2147483648"), INT_MIN);
  for (const char* bad : {"", "$", "-", "12a", "0x10", "2147483648", "$100000000", "1 2"})
    EXPECT_FALSE(ParseStyleNumber(bad)) << bad;
}

}  // namespace
