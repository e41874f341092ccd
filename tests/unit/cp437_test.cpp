/*
 * Checks the mapping between PC character codes and Unicode in both directions, and the UTF-8
 * encoding of code points, against hand-written values and a round trip over the codes.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"

namespace {

TEST(Cp437, KnownCodesShowAsTheirGlyphs) {
  const struct {
    unsigned char code;
    unsigned codePoint;
  } cases[] = {
      {0, 0x0020},   {1, 0x263A},   {31, 0x25BC},  {32, 0x0020},  {65, 0x0041},
      {126, 0x007E}, {127, 0x2302}, {128, 0x00C7}, {130, 0x00E9}, {176, 0x2591},
      {177, 0x2592}, {178, 0x2593}, {196, 0x2500}, {219, 0x2588}, {224, 0x03B1},
      {225, 0x00DF}, {254, 0x25A0}, {255, 0x00A0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(cp437ToUnicode(c.code), c.codePoint);
  }
}

// Every code but 0 (which shares the blank's code point) comes back as
// itself, so the table has no duplicate or missing entry.
TEST(Cp437, EveryCodeComesBack) {
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<unsigned char>(code))), code);
  }
}

TEST(Cp437, CodePointsWithoutAPcCode) {
  // 0x00 and 0x01 do not come back as codes 0 and 1, which show as a blank and U+263A. The sum
  // 0x2692 shares its low byte with the shade 0x2592, so a lookup that dropped the high bits would
  // be caught.
  for (unsigned codePoint : {0x00u, 0x01u, 0x0Du, 0x1Bu, 0x1Fu, 0x7Fu, 0x80u, 0x9Fu, 0xA4u,
                             0x20ACu, 0x2592u + 0x100u, 0xFFFDu, 0x1F600u, 0x110000u}) {
    SCOPED_TRACE(codePoint);
    EXPECT_EQ(unicodeToCp437(codePoint), -1);
  }
}

TEST(Cp437, EncodesUtf8) {
  // Both sides of each change in length are tried: 0x7F takes one byte and 0x80 two, 0x7FF two and
  // 0x800 three, 0xFFFF three and 0x10000 four. Surrogates and values above 0x10FFFF come out as
  // U+FFFD.
  const struct {
    unsigned codePoint;
    std::string bytes;
  } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0xE9, "\xc3\xa9"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0x2591, "\xe2\x96\x91"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x1F600, "\xf0\x9f\x98\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
      {0xD800, "\xef\xbf\xbd"},
      {0xDFFF, "\xef\xbf\xbd"},
      {0x110000, "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePoint);
    char out[4] = {};
    const int length = encodeUtf8(c.codePoint, out);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(length)), c.bytes);
  }
}

}  // namespace
