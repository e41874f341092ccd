// The PC character set (code page 437) and Unicode, both ways, and UTF-8
// encoding. Plain functions over one fixed table.
#pragma once

// Printable ASCII, 32 (blank) to 126 ('~'): the codes that are the same in
// the PC set, in ASCII and in Unicode.
constexpr bool isPrintableAscii(unsigned code) { return code >= 0x20 && code < 0x7F; }

// The Unicode code point shown for a PC character code 0..255. Codes 1 to 31
// and 127 are the PC's glyphs (smileys, arrows, the house); 0 shows as a blank.
unsigned cp437ToUnicode(unsigned char code);

// The PC character code for a code point, or -1 when the PC set has none.
// Control characters (U+0000 to U+001F, U+007F) have none; their glyphs do.
int unicodeToCp437(unsigned codePoint);

// Writes the UTF-8 form of codePoint to out (room for 4 bytes) and returns
// its length. A surrogate or a value beyond U+10FFFF is written as U+FFFD.
int encodeUtf8(unsigned codePoint, char* out);

// Fills table (128 entries) with the PC code of each byte 128..255 in the
// current locale's single-byte charset (0 where the byte is no character
// or the PC set has none above ASCII) and returns it.
unsigned char* localeCharsetToCp437(unsigned char* table);
