/*
 * Feeds byte strings to a KeyDecoder and compares the keys, the kept terminal replies and the
 * remaining wait with what is expected. The rows of one table run three times, whole, byte by byte
 * and cut in two, so the result may not depend on how reads divide the bytes. A Decoding pairs a
 * fresh decoder with the keys it has given so far; bytes go in through feed, and expire settles
 * what is still held. Time is just a number the tests pass in, so a test that needs a wait to end
 * must move the clock on itself. Keys are compared as text from describe, which makes a failure
 * readable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace {

// A macro, because adjacent literals join only when both are literals. Keeping it a literal of its
// own also ends the hex escape: ESC "a" is the two bytes 1B 61, while "\x1ba" would be read as one
// oversized escape.
#define ESC "\x1b"

// A character key has its number in the first field and 0 in the second. The parameter is an int
// so that both 'a' and codes above 127, such as 130, can be written plainly.
Key ch(int code) { return Key{static_cast<unsigned char>(code), 0}; }
// A key without a character has 0 in the first field, and the second tells which key it is.
// describe relies on that 0 to tell the two kinds apart.
Key sc(int scan) { return Key{0, static_cast<unsigned char>(scan)}; }

struct Row {
  const char* name;
  // A std::string, since a row may hold a NUL: "NUL dropped" starts with one, and a plain C string
  // would end there and lose the x behind it.
  std::string bytes;
  // The keys in the order they must come out. An empty list is a real expectation: the bytes must
  // be swallowed without giving any key.
  std::vector<Key> keys;
};

// What real terminals send, and the key each must give. Rows end with the
// decoder settled by a wait, so a trailing lone ESC counts.
const Row rows[] = {
    // Characters.
    {"letter", "a", {ch('a')}},
    {"digits and signs", "7;~", {ch('7'), ch(';'), ch('~')}},
    {"enter CR", "\r", {ch(13)}},
    {"enter LF", "\n", {ch(13)}},
    {"keypad enter", ESC "OM", {ch(13)}},
    {"backspace DEL", "\x7f", {ch(8)}},
    {"backspace BS", "\x08", {ch(8)}},
    {"tab", "\t", {ch(9)}},
    {"ctrl+a", "\x01", {ch(1)}},
    {"NUL dropped", std::string(1, '\0') + "x", {ch('x')}},
    {"lone escape", ESC, {ch(27)}},
    {"escape escape is one Esc", ESC ESC, {ch(27)}},
    {"three escapes", ESC ESC ESC, {ch(27), ch(27)}},
    {"alt+escape then a letter", ESC ESC "a", {ch(27), ch('a')}},

    // F1-F12, xterm family.
    {"F1 ss3", ESC "OP", {sc(59)}},
    {"F4 ss3", ESC "OS", {sc(62)}},
    {"shift+F1", ESC "[1;2P", {sc(84)}},
    {"ctrl+F2", ESC "[1;5Q", {sc(95)}},
    {"alt+F3", ESC "[1;3R", {sc(106)}},
    {"shift+F1 old", ESC "O2P", {sc(84)}},
    {"shift+F1 old with 1", ESC "O1;2P", {sc(84)}},
    {"F5", ESC "[15~", {sc(63)}},
    {"ctrl+F5", ESC "[15;5~", {sc(98)}},
    {"shift+F6", ESC "[17;2~", {sc(89)}},
    {"F9", ESC "[20~", {sc(67)}},
    {"F11", ESC "[23~", {sc(133)}},
    {"F12", ESC "[24~", {sc(134)}},
    {"shift+F11", ESC "[23;2~", {sc(135)}},
    {"ctrl+F12", ESC "[24;5~", {sc(138)}},
    {"alt+F11", ESC "[23;3~", {sc(139)}},
    {"ctrl+alt+shift F4: alt wins", ESC "[1;8S", {sc(107)}},
    {"ctrl+shift F4: ctrl wins", ESC "[1;6S", {sc(97)}},
    {"meta counts as alt", ESC "[1;9P", {sc(104)}},

    // VT220 / rxvt.
    {"F1 vt220", ESC "[11~", {sc(59)}},
    {"F4 vt220", ESC "[14~", {sc(62)}},
    {"shift+F3 rxvt", ESC "[25~", {sc(86)}},
    {"shift+F5 rxvt", ESC "[28~", {sc(88)}},
    {"shift+F9 rxvt", ESC "[33~", {sc(92)}},
    {"ctrl+F1 rxvt", ESC "[11^", {sc(94)}},
    {"ctrl+shift+F3 rxvt", ESC "[25^", {sc(96)}},
    {"shift+F11 rxvt", ESC "[23$", {sc(135)}},
    {"ctrl+F12 rxvt", ESC "[24^", {sc(138)}},
    {"ctrl+shift+F11 rxvt", ESC "[23@", {sc(137)}},
    {"alt+F1 rxvt", ESC ESC "[11~", {sc(104)}},
    {"alt+F1 ss3 prefix", ESC ESC "OP", {sc(104)}},

    // Linux console.
    {"F1 linux", ESC "[[A", {sc(59)}},
    {"F5 linux", ESC "[[E", {sc(63)}},
    {"linux other letter", ESC "[[Z", {}},

    // F10 in every form.
    {"F10", ESC "[21~", {sc(68)}},
    {"F10 m=1", ESC "[21;1~", {sc(68)}},
    {"shift+F10", ESC "[21;2~", {sc(93)}},
    {"alt+F10", ESC "[21;3~", {sc(113)}},
    {"shift+alt+F10", ESC "[21;4~", {sc(113)}},
    {"ctrl+F10", ESC "[21;5~", {sc(103)}},
    {"shift+ctrl+F10", ESC "[21;6~", {sc(103)}},
    {"alt+ctrl+F10", ESC "[21;7~", {sc(113)}},
    {"all three F10", ESC "[21;8~", {sc(113)}},
    {"meta+F10", ESC "[21;9~", {sc(113)}},
    {"F10 with kitty lock bits", ESC "[21;65~", {sc(68)}},
    {"ctrl+F10 rxvt", ESC "[21^", {sc(103)}},
    {"shift+F10 rxvt", ESC "[34~", {sc(93)}},
    {"ctrl+shift+F10 rxvt", ESC "[34^", {sc(103)}},
    {"shift+F10 dollar", ESC "[21$", {sc(93)}},
    {"shift+F10 shifted dollar", ESC "[34$", {sc(93)}},
    {"ctrl+shift+F10 at", ESC "[21@", {sc(103)}},
    {"ctrl+shift+F10 shifted at", ESC "[34@", {sc(103)}},
    {"alt+F10 rxvt", ESC ESC "[21~", {sc(113)}},
    {"alt+shift+F10 rxvt", ESC ESC "[34~", {sc(113)}},
    {"alt+ctrl+F10 rxvt", ESC ESC "[21^", {sc(113)}},
    {"alt+ctrl+shift+F10 rxvt", ESC ESC "[34^", {sc(113)}},
    {"alt prefix on xterm shift+F10", ESC ESC "[21;2~", {sc(113)}},

    // Cursor keys, normal and application mode.
    {"up", ESC "[A", {sc(72)}},
    {"down", ESC "[B", {sc(80)}},
    {"right", ESC "[C", {sc(77)}},
    {"left", ESC "[D", {sc(75)}},
    {"up application", ESC "OA", {sc(72)}},
    {"left application", ESC "OD", {sc(75)}},
    {"shift+up", ESC "[1;2A", {sc(72)}},
    {"ctrl+right", ESC "[1;5C", {sc(116)}},
    {"ctrl+left", ESC "[1;5D", {sc(115)}},
    {"ctrl+up has no code", ESC "[1;5A", {}},
    {"ctrl+down has no code", ESC "[1;5B", {}},
    {"alt+right has no code", ESC "[1;3C", {}},
    {"alt+up via prefix has no code", ESC ESC "[A", {}},
    {"shift+up rxvt", ESC "[a", {sc(72)}},
    {"shift+left rxvt", ESC "[d", {sc(75)}},
    {"ctrl+right rxvt", ESC "Oc", {sc(116)}},
    {"ctrl+left rxvt", ESC "Od", {sc(115)}},
    {"ctrl+up rxvt has no code", ESC "Oa", {}},

    // Home, End, Insert, Delete, Page Up, Page Down.
    {"home", ESC "[H", {sc(71)}},
    {"end", ESC "[F", {sc(79)}},
    {"home application", ESC "OH", {sc(71)}},
    {"end application", ESC "OF", {sc(79)}},
    {"home tmux", ESC "[1~", {sc(71)}},
    {"end tmux", ESC "[4~", {sc(79)}},
    {"home rxvt", ESC "[7~", {sc(71)}},
    {"end rxvt", ESC "[8~", {sc(79)}},
    {"ctrl+home", ESC "[1;5H", {sc(119)}},
    {"ctrl+end", ESC "[1;5F", {sc(117)}},
    {"ctrl+home rxvt", ESC "[7^", {sc(119)}},
    {"ctrl+end rxvt", ESC "[8^", {sc(117)}},
    {"shift+home rxvt", ESC "[7$", {sc(71)}},
    {"insert", ESC "[2~", {sc(82)}},
    {"delete", ESC "[3~", {sc(83)}},
    {"shift+delete rxvt", ESC "[3$", {sc(83)}},
    {"ctrl+insert has no code", ESC "[2;5~", {}},
    {"alt+delete has no code", ESC "[3;3~", {}},
    {"ctrl+delete rxvt has no code", ESC "[3^", {}},
    {"page up", ESC "[5~", {sc(73)}},
    {"page down", ESC "[6~", {sc(81)}},
    {"shift+page up", ESC "[5;2~", {sc(73)}},
    {"ctrl+page up", ESC "[5;5~", {sc(132)}},
    {"ctrl+page down", ESC "[6;5~", {sc(118)}},
    {"ctrl+page up rxvt", ESC "[5^", {sc(132)}},
    {"ctrl+page down rxvt", ESC "[6^", {sc(118)}},
    {"shift+tab", ESC "[Z", {sc(15)}},

    // Alt with a key.
    {"alt+a", ESC "a", {sc(30)}},
    {"alt+q", ESC "q", {sc(16)}},
    {"alt+p", ESC "p", {sc(25)}},
    {"alt+l", ESC "l", {sc(38)}},
    {"alt+z", ESC "z", {sc(44)}},
    {"alt+m", ESC "m", {sc(50)}},
    {"alt+shift+q", ESC "Q", {sc(16)}},
    {"alt+1", ESC "1", {sc(120)}},
    {"alt+9", ESC "9", {sc(128)}},
    {"alt+0", ESC "0", {sc(129)}},
    {"alt+minus", ESC "-", {sc(130)}},
    {"alt+equals", ESC "=", {sc(131)}},
    {"alt+sign has no code", ESC "!", {}},

    // Alt with a control key or a character beyond ASCII: one press, no
    // PC code outside the extended read, so nothing; never Esc and the key.
    {"alt+backspace DEL", ESC "\x7f", {}},
    {"alt+backspace BS", ESC "\b", {}},
    {"alt+enter", ESC "\r", {}},
    {"alt+enter LF", ESC "\n", {}},
    {"alt+tab", ESC "\t", {}},
    {"alt+ctrl+a", ESC "\x01" "x", {ch('x')}},
    {"alt+ctrl+@", std::string(ESC) + '\0' + "x", {ch('x')}},
    {"alt+CAN", ESC "\x18" "6", {ch('6')}},
    {"alt+e acute", ESC "\xc3\xa9", {}},
    {"alt+e acute then e acute", ESC "\xc3\xa9\xc3\xa9", {ch(130)}},
    {"alt+light shade", ESC "\xe2\x96\x91" "6", {ch('6')}},
    {"alt+broken character", ESC "\xc3" "a", {ch('a')}},
    {"alt+stray continuation", ESC "\xa9" "b", {ch('b')}},

    // The bytes of a sequence's start and nothing after them within the
    // wait: the Alt key that sends the same bytes.
    {"alt+shift+o alone", ESC "O", {sc(24)}},
    {"alt+shift+p alone", ESC "P", {sc(25)}},
    {"alt+shift+x alone", ESC "X", {sc(45)}},
    {"alt+] alone has no code", ESC "]", {}},
    {"alt+_ alone has no code", ESC "_", {}},
    {"alt+^ alone has no code", ESC "^", {}},
    {"esc then alt+shift+o", ESC ESC "O", {ch(27), sc(24)}},
    {"esc then alt+shift+p", ESC ESC "P", {ch(27), sc(25)}},
    {"esc then alt+[", ESC ESC "[", {ch(27)}},

    // String sequences: replies and what a multiplexer passes through,
    // dropped whole.
    {"OSC 11 reply ended by ST", ESC "]11;rgb:0000/0000/0000" ESC "\\", {}},
    {"OSC 4 reply ended by BEL", ESC "]4;1;rgb:cdcd/0000/0000\a", {}},
    {"DECRQSS reply", ESC "P1$r0m" ESC "\\", {}},
    {"XTVERSION reply", ESC "P>|xterm(327)" ESC "\\", {}},
    {"APC graphics reply", ESC "_Gi=31;OK" ESC "\\", {}},
    {"PM", ESC "^1;2;3" ESC "\\", {}},
    {"SOS", ESC "X 1 2 3" ESC "\\", {}},
    {"OSC title in UTF-8", ESC "]2;caf\xc3\xa9 1\a", {}},
    {"empty OSC", ESC "]" ESC "\\", {}},
    {"BEL does not end a DCS", ESC "P1$r0m\a5" ESC "\\" "6", {ch('6')}},
    {"controls inside a DCS", ESC "P\r\t\x7f\b\n12" ESC "\\", {}},
    {"keys around a reply", "4" ESC "]11;rgb:ffff/ffff/ffff\a" "6", {ch('4'), ch('6')}},
    {"reply right after Esc", ESC ESC "]11;rgb:0/0/0\a" "6", {ch(27), ch('6')}},
    {"reply right after a sequence", ESC "[A" ESC "P>|tmux 3.3a" ESC "\\" ESC "[B",
     {sc(72), sc(80)}},
    {"CAN cancels a string", ESC "]11;12\x18" "6", {ch('6')}},
    {"SUB cancels a string", ESC "P1$r\x1a" "6", {ch('6')}},
    {"ESC inside a string begins a sequence", ESC "]11;12" ESC "[A", {sc(72)}},
    {"ESC ESC inside a string", ESC "_G1" ESC ESC "[21~", {sc(113)}},
    {"string cut short dropped", ESC "]11;rgb:00", {}},
    {"string cut at its ST dropped", ESC "P1$r0m" ESC, {}},

    // Mouse, focus and paste reports.
    {"X10 mouse report", ESC "[M\"23", {}},
    {"X10 mouse report then a key", ESC "[M !!" "6", {ch('6')}},
    {"X10 mouse report with high bytes", ESC "[M\xff\xc3\xa9" "6", {ch('6')}},
    {"X10 mouse reports in a row", ESC "[M#55" ESC "[M 55" "4", {ch('4')}},
    {"X10 mouse report cut short", ESC "[M\"2", {}},
    {"ESC ends a mouse report", ESC "[M\"" ESC "[A", {sc(72)}},
    {"X10 mouse report after alt prefix", ESC ESC "[M\"23", {}},
    {"M after parameters is no mouse report", ESC "[1M" "6", {ch('6')}},
    {"SGR mouse press and release", ESC "[<0;12;5M" ESC "[<0;12;5m", {}},
    {"focus in and out", ESC "[I" ESC "[O", {}},
    {"paste markers", ESC "[200~" "5" ESC "[201~", {ch('5')}},

    // Keypad.
    // Application mode: every digit, the game's moves among them.
    {"keypad 0 application", ESC "Op", {ch('0')}},
    {"keypad 1 application", ESC "Oq", {ch('1')}},
    {"keypad 2 application", ESC "Or", {ch('2')}},
    {"keypad 3 application", ESC "Os", {ch('3')}},
    {"keypad 4 application", ESC "Ot", {ch('4')}},
    {"keypad 5 application", ESC "Ou", {ch('5')}},
    {"keypad 6 application", ESC "Ov", {ch('6')}},
    {"keypad 7 application", ESC "Ow", {ch('7')}},
    {"keypad 8 application", ESC "Ox", {ch('8')}},
    {"keypad 9 application", ESC "Oy", {ch('9')}},
    {"keypad star", ESC "Oj", {ch('*')}},
    {"keypad plus", ESC "Ok", {ch('+')}},
    {"keypad comma", ESC "Ol", {ch(',')}},
    {"keypad minus", ESC "Om", {ch('-')}},
    {"keypad point", ESC "On", {ch('.')}},
    {"keypad slash", ESC "Oo", {ch('/')}},
    {"keypad 5 num lock off xterm", ESC "[E", {}},
    {"keypad 5 num lock off application", ESC "OE", {}},
    {"keypad 5 num lock off linux", ESC "[G", {}},

    // Unknown sequences vanish whole.
    {"unknown number", ESC "[99;9~", {}},
    {"no number", ESC "[~", {}},
    {"three fields", ESC "[21;2;3~", {}},
    {"device attributes reply", ESC "[?1;2c", {}},
    {"private marker then dollar", ESC "[?2$y", {}},
    {"paste start", ESC "[200~", {}},
    {"intermediate", ESC "[1 q", {}},
    {"parameter after intermediate", ESC "[ 1;5~" "a", {ch('a')}},
    {"sub-parameters", ESC "[21:2~", {}},
    {"huge number", ESC "[99999999999999999999~", {}},
    {"letter with a field", ESC "[2A", {}},
    {"ss3 unknown", ESC "OZ", {}},
    {"ss3 too many fields", ESC "O1;2;3P", {}},

    // Interruptions and leftovers.
    {"escape restarts", ESC "[1;5" ESC "[B", {sc(80)}},
    {"control byte ends a sequence", ESC "[2\r", {ch(13)}},
    {"delete ends a sequence", ESC "[21\x7f", {ch(8)}},
    {"escape inside ss3", ESC "O" ESC "OP", {sc(59)}},
    {"unfinished CSI dropped", ESC "[", {}},
    {"unfinished number dropped", ESC "[21", {}},
    {"unfinished linux dropped", ESC "[[", {}},
    {"keys run together", ESC "[A" ESC "[B" "5" ESC "OP", {sc(72), sc(80), ch('5'), sc(59)}},

    // UTF-8.
    {"e acute", "\xc3\xa9", {ch(130)}},
    {"light shade", "\xe2\x96\x91", {ch(176)}},
    {"no-break space", "\xc2\xa0", {ch(255)}},
    {"euro has no code", "\xe2\x82\xac", {}},
    {"emoji has no code", "\xf0\x9f\x98\x80", {}},
    {"smiley glyph is not a control key", "\xe2\x98\xba", {}},
    {"lead then ASCII", "\xc3" "a", {ch('a')}},
    {"stray continuation", "\xa9" "b", {ch('b')}},
    {"three-byte cut short", "\xe2\x96" "x", {ch('x')}},
    {"four-byte cut short", "\xf0\x9f\x98" "\xc3\xa9", {ch(130)}},
    {"overlong", "\xc0\xaf" "c", {ch('c')}},
    {"overlong three-byte", "\xe0\x80\xaf" "d", {ch('d')}},
    {"surrogate", "\xed\xa0\x80" "e", {ch('e')}},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80" "f", {ch('f')}},
    {"invalid lead", "\xff\xfe" "g", {ch('g')}},
    {"lead then escape sequence", "\xc3" ESC "[A", {sc(72)}},
    {"character ends a sequence", ESC "[1\xc3\xa9", {ch(130)}},
    {"unfinished character dropped", "\xe2\x96", {}},
};

#undef ESC

// Collects the keys of a decoder and checks that no call gives too many.
struct Decoding {
  // Keeps its state between calls, including a half-read sequence, so each case needs a new
  // Decoding or the leftovers of one would change the next.
  KeyDecoder decoder;
  // Grows with the keys from both feed and expire, in order, until a test clears it.
  std::vector<Key> keys;

  // Both questions asked, as the console asks them of an xterm, at the
  // start of the clock.
  Decoding() { decoder.expectReplies(true, true, 0); }

  // Takes the return value of a decoder call together with the buffer that call filled. The upper
  // bound matters because the buffers hold exactly maxKeysPerCall keys. A count of 0 is normal:
  // most bytes of a sequence only move the decoder on.
  void take(int count, const Key* out) {
    EXPECT_GE(count, 0);
    EXPECT_LE(count, KeyDecoder::maxKeysPerCall);
    for (int i = 0; i < count; ++i) keys.push_back(out[i]);
  }
  // All bytes of one call carry the same time, as if a single read had brought them. The loop goes
  // by the string's length, so a NUL inside is passed on like any other byte.
  void feed(const std::string& bytes, long long nowMs) {
    for (char c : bytes) {
      // One byte can give more than one key: an "a" that comes after the wait of a held ESC gives
      // Esc and then the letter, both from the same call.
      Key out[KeyDecoder::maxKeysPerCall];
      // Where char is signed, the byte C3 would be negative; the cast makes it 195 before it is
      // widened.
      take(decoder.feed(static_cast<unsigned char>(c), nowMs, out), out);
    }
  }
  // Lets time pass without a byte. This is what turns a held ESC into the Esc key and drops an
  // unfinished sequence.
  void expire(long long nowMs) {
    Key out[KeyDecoder::maxKeysPerCall];
    take(decoder.expire(nowMs, out), out);
  }
};

// Turns keys into text, so that comparing two lists needs no operators on Key: {ch(27), sc(30)}
// becomes "ch 27; scan 30; " and an empty list becomes "".
std::string describe(const std::vector<Key>& keys) {
  std::string text;
  for (Key key : keys) {
    // A nonzero code marks a character, and then only the code is printed. std::to_string widens
    // the unsigned char to a number, so 'a' shows as 97.
    text += key.code != 0 ? "ch " + std::to_string(key.code) : "scan " + std::to_string(key.scan);
    text += "; ";
  }
  return text;
}

TEST(KeyDecoding, DecodesEachSequenceArrivingWhole) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Decoding run;
    run.feed(row.bytes, 1000);
    // The first moment at which a held ESC counts; one millisecond earlier it would still be held,
    // and the "lone escape" row would give no key.
    run.expire(1000 + escapeWaitMs);
    EXPECT_EQ(describe(run.keys), describe(row.keys));
  }
}

// Each byte comes at the last millisecond of the wait begun by the byte before it, so the wait has
// to start again with each byte. For ESC "[A" the A comes 2 * (escapeWaitMs - 1) after the ESC; a
// wait counted from the ESC alone would have run out by then and broken the sequence.
TEST(KeyDecoding, DecodesTheSameFedByteByByte) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Decoding run;
    long long now = 1000;
    // The clock moves before the feed, and the byte is wrapped by count and value so that a NUL
    // survives.
    for (char c : row.bytes) run.feed(std::string(1, c), now += escapeWaitMs - 1);
    run.expire(now + escapeWaitMs);
    EXPECT_EQ(describe(run.keys), describe(row.keys));
  }
}

TEST(KeyDecoding, DecodesTheSameSplitAtEveryPosition) {
  for (const Row& row : rows) {
    // Starts at 1 and stops before the size, so neither half is empty: ESC "OP" is cut after the
    // ESC and after the O, and a row of one byte has no round here.
    for (std::size_t split = 1; split < row.bytes.size(); ++split) {
      SCOPED_TRACE(std::string(row.name) + " split at " + std::to_string(split));
      Decoding run;
      run.feed(row.bytes.substr(0, split), 1000);
      run.feed(row.bytes.substr(split), 1000 + escapeWaitMs - 1);
      // The second half came at 1000 + escapeWaitMs - 1, so this is escapeWaitMs + 1 after it,
      // late enough to settle what is held.
      run.expire(1000 + 2 * escapeWaitMs);
      EXPECT_EQ(describe(run.keys), describe(row.keys));
    }
  }
}

TEST(KeyDecoding, LoneEscapeIsEscOnlyAfterTheWait) {
  Decoding run;
  run.feed("\x1b", 1000);
  // The wait is counted from the time given with the byte: ten milliseconds after it, ten fewer
  // are left.
  EXPECT_EQ(run.decoder.msUntilExpiry(1010), escapeWaitMs - 10);
  // One millisecond before the end nothing may come out, since the next byte could still make this
  // an Alt key or a sequence.
  run.expire(1000 + escapeWaitMs - 1);
  EXPECT_TRUE(run.keys.empty());
  run.expire(1000 + escapeWaitMs);
  EXPECT_EQ(describe(run.keys), describe({ch(27)}));
  // -1 says that nothing is held and there is no deadline, unlike 0, which says that the held byte
  // is due now.
  EXPECT_EQ(run.decoder.msUntilExpiry(1000 + escapeWaitMs), -1);
}

// Asked late (the game was busy, or the link is slow), a held Esc has no
// time left, never less: a negative time would be taken as no limit, and
// the Esc would wait for the next key.
TEST(KeyDecoding, HeldEscapeAskedLateHasNoTimeLeft) {
  Decoding run;
  run.feed("\x1b", 1000);
  // expire is not called in this loop, so the same ESC stays held through all four questions. The
  // first, 0 ms late, is the exact end of the wait.
  for (long long late : {0LL, 1LL, 300LL, 100000LL})
    EXPECT_EQ(run.decoder.msUntilExpiry(1000 + escapeWaitMs + late), 0) << late << " ms late";
}

TEST(KeyDecoding, EscapeThenLetterWithinTheWaitIsAlt) {
  Decoding run;
  run.feed("\x1b", 1000);
  // The last millisecond that still joins the two bytes. The letter completes the key at once, so
  // no expire is needed before the check.
  run.feed("a", 1000 + escapeWaitMs - 1);
  EXPECT_EQ(describe(run.keys), describe({sc(30)}));
}

// A byte read after the wait is a second press even when expire was not
// called in between: Esc, then the letter.
TEST(KeyDecoding, ByteAfterTheWaitSettlesTheHeldEscape) {
  Decoding run;
  run.feed("\x1b", 1000);
  // Exactly at the end of the wait, so feed has to settle the old ESC by the time it is given
  // before it looks at the new byte.
  run.feed("a", 1000 + escapeWaitMs);
  EXPECT_EQ(describe(run.keys), describe({ch(27), ch('a')}));

  // Two ESC bytes settle as a single Esc, and the CR after the wait is Enter. Inside the wait, a
  // CR after an ESC would be Alt+Enter, which gives no key.
  Decoding doubled;
  doubled.feed("\x1b\x1b", 1000);
  doubled.feed("\r", 1000 + escapeWaitMs);
  EXPECT_EQ(describe(doubled.keys), describe({ch(27), ch(13)}));
}

TEST(KeyDecoding, EndlessParameterRunIsSwallowedWhole) {
  Decoding run;
  // Both numbers are far too long for any integer type, so this also covers values that would
  // overflow. The final x shows that the decoder found the end of the sequence and went back to
  // plain typing.
  run.feed("\x1b[" + std::string(100000, '1') + ";" + std::string(100000, '5') + "~x", 1000);
  EXPECT_EQ(describe(run.keys), describe({ch('x')}));
  EXPECT_EQ(run.decoder.msUntilExpiry(1000), -1);
}

// Asks only whether isF10 accepts the key; which of the four codes each form gives is fixed by the
// table. No expire is called, so the last byte of the sequence must deliver the key by itself.
TEST(KeyDecoding, F10InEveryFormIsRecognised) {
  const char* forms[] = {"[21~", "[21^", "[34~", "[34^", "[21$", "[34$", "[21@", "[34@"};
  for (const char* prefix : {"\x1b", "\x1b\x1b"}) {
    for (const char* form : forms) {
      SCOPED_TRACE(std::string(prefix) + form);
      Decoding run;
      run.feed(std::string(prefix) + form, 1000);
      // ASSERT rather than EXPECT, because the next line reads keys[0], which does not exist when
      // no key came.
      ASSERT_EQ(run.keys.size(), 1u);
      EXPECT_TRUE(isF10(run.keys[0]));
    }
    // The modifier number must not cost the key, whatever it is: the range takes in 0, the usual
    // small values, lock bits such as 65, and numbers too large for a byte.
    for (int m = 0; m <= 300; ++m) {
      SCOPED_TRACE(std::string(prefix) + "[21;" + std::to_string(m) + "~");
      Decoding run;
      run.feed(std::string(prefix) + "[21;" + std::to_string(m) + "~", 1000);
      ASSERT_EQ(run.keys.size(), 1u);
      EXPECT_TRUE(isF10(run.keys[0]));
    }
  }
}

TEST(KeyDecoding, IsF10OnlyForTheFourF10Codes) {
  int count = 0;
  for (int scan = 0; scan < 256; ++scan) {
    if (isF10(sc(scan))) ++count;
    // ch(0) would be the same Key as sc(0), so 1 stands in for it. The check keeps characters
    // apart from scan codes of the same number: ch(68) is the letter D, while sc(68) is F10.
    EXPECT_FALSE(isF10(ch(scan == 0 ? 1 : scan)));
  }
  // Together with the next line this pins the set down: four codes are accepted and these four are
  // among them, so no other is.
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(isF10(sc(68)) && isF10(sc(93)) && isF10(sc(103)) && isF10(sc(113)));
}

// Bytes arriving at once, byte by byte within the wait, and split in two
// at every position: the three must give the same.
std::vector<std::vector<std::string>> waysOfArriving(const std::string& bytes) {
  // The first entry is the whole string in one piece, the second is filled with single bytes
  // below, and the cuts in two follow. For "abc" that gives {abc}, {a, b, c}, {a, bc} and {ab, c}.
  std::vector<std::vector<std::string>> ways = {{bytes}, {}};
  for (char c : bytes) ways[1].push_back(std::string(1, c));
  for (std::size_t split = 1; split < bytes.size(); ++split) {
    ways.push_back({bytes.substr(0, split), bytes.substr(split)});
  }
  return ways;
}

// A reply is kept only if its kind, its body and its ending all fit; otherwise it is dropped
// without a trace in the replies or the keys. For example, "1$r4 q" as a DCS ended by ST gives
// style 4, but the same form with 7, with two digits, ended by BEL or sent as an APC gives none.
TEST(KeyDecoding, KeepsTheRepliesAboutTheCursorWhateverTheSplit) {
  struct Case {
    const char* name;
    std::string bytes;
    // -1 means that none is kept; 0 cannot serve for that, as "shape 0" is a valid answer.
    int style;
    const char* colour;  // nullptr: none kept
  };
  // Two bytes, so some of the ways of arriving part the ESC from its backslash, and the decoder
  // must still see one terminator.
  const std::string st = "\x1b\\";
  const Case cases[] = {
      {"steady underline", "\x1bP1$r4 q" + st, 4, nullptr},
      {"blinking block, flag 0", "\x1bP0$r1 q" + st, 1, nullptr},
      {"shape 0", "\x1bP1$r0 q" + st, 0, nullptr},
      {"request refused", "\x1bP0$r" + st, -1, nullptr},
      {"another setting", "\x1bP1$r0m" + st, -1, nullptr},
      {"shape out of range", "\x1bP1$r7 q" + st, -1, nullptr},
      {"two digits", "\x1bP1$r12 q" + st, -1, nullptr},
      {"DECRQSS ended by BEL is no reply", "\x1bP1$r2 q\a" + st, -1, nullptr},
      {"cancelled", "\x1bP1$r2 q\x18", -1, nullptr},
      {"as an APC", "\x1b_1$r2 q" + st, -1, nullptr},
      {"colour ended by BEL", "\x1b]12;rgb:ffff/0000/0000\a", -1, "rgb:ffff/0000/0000"},
      {"colour ended by ST", "\x1b]12;#00ff00" + st, -1, "#00ff00"},
      {"rgb, 1 to 3 digits", "\x1b]12;rgb:a/Bc/def\a", -1, "rgb:a/Bc/def"},
      {"# and 3 digits", "\x1b]12;#fA0\a", -1, "#fA0"},
      {"# and 12 digits", "\x1b]12;#0123456789ab\a", -1, "#0123456789ab"},
      {"the question itself", "\x1b]12;?\a", -1, nullptr},
      {"empty colour", "\x1b]12;\a", -1, nullptr},
      {"background colour", "\x1b]11;rgb:0000/0000/0000\a", -1, nullptr},
      {"colour reset", "\x1b]112\a", -1, nullptr},
      {"colour with a control byte", "\x1b]12;rgb:ff\tff/0/0\a", -1, nullptr},
      // Sent back at the end inside OSC 12, these would set colours and ask
      // questions after the game has gone.
      {"forged: colour list and queries", "\x1b]12;1;2;3;4;5;6;7;?;?;?\a", -1, nullptr},
      {"forged: colour then more", "\x1b]12;rgb:0/0/0;?\a", -1, nullptr},
      {"colour name", "\x1b]12;red\a", -1, nullptr},
      {"rgb, 5 digits", "\x1b]12;rgb:12345/0/0\a", -1, nullptr},
      {"rgb, two parts", "\x1b]12;rgb:ff/ff\a", -1, nullptr},
      {"rgb, four parts", "\x1b]12;rgb:f/f/f/f\a", -1, nullptr},
      {"rgb, empty part", "\x1b]12;rgb:f//f\a", -1, nullptr},
      {"rgb, not hex", "\x1b]12;rgb:fg/0/0\a", -1, nullptr},
      {"# and 4 digits", "\x1b]12;#abcd\a", -1, nullptr},
      {"# and 15 digits", "\x1b]12;#" + std::string(15, 'a') + "\a", -1, nullptr},
      {"# alone", "\x1b]12;#\a", -1, nullptr},
      {"colour too long", "\x1b]12;" + std::string(48, 'c') + "\a", -1, nullptr},
      {"body past the bound", "\x1bP1$r2 q" + std::string(100, ' ') + st, -1, nullptr},
      {"both, between keys", "4\x1bP1$r2 q" + st + "\x1b]12;rgb:0/0/0" + st + "6", 2,
       "rgb:0/0/0"},
  };
  for (const Case& c : cases) {
    for (const auto& pieces : waysOfArriving(c.bytes)) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(pieces.size()) +
                   " pieces, first " + std::to_string(pieces[0].size()));
      Decoding run;
      long long now = 1000;
      // The clock moves before each piece, so a reply fed byte by byte takes many waits. The
      // questions were asked at 0, and a valid reply added to the cases must still fit within
      // answerWaitMs when it is fed this slowly.
      for (const std::string& piece : pieces) run.feed(piece, now += escapeWaitMs - 1);
      run.expire(now + escapeWaitMs);
      const TerminalReplies& replies = run.decoder.replies();
      EXPECT_EQ(replies.cursorStyle, c.style);
      if (c.colour == nullptr) {
        // The length tells that no colour is kept.
        EXPECT_EQ(replies.cursorColourLength, -1);
      } else {
        // The colour is read as a C string here, and the length checked next leaves out its
        // terminating NUL, so the two must agree.
        EXPECT_EQ(std::string(replies.cursorColour), c.colour);
        EXPECT_EQ(replies.cursorColourLength, static_cast<int>(std::string(c.colour).size()));
      }
      // count goes up by one for each reply kept: 2 for "both, between keys", 0 for a refused
      // request.
      EXPECT_EQ(replies.count, (c.style >= 0 ? 1u : 0u) + (c.colour ? 1u : 0u));
      // Only the last case has keys around its replies. In the others any key at all is a failure,
      // since it would mean that bytes of a reply leaked through as typing.
      const bool keysAround = c.bytes.front() == '4';
      EXPECT_EQ(describe(run.keys), describe(keysAround ? std::vector<Key>{ch('4'), ch('6')}
                                                        : std::vector<Key>{}));
    }
  }
}

// One answer to each question: a later one (a paste that looks like an
// answer) is dropped, and so is every answer to a question not asked.
TEST(KeyDecoding, OnlyTheFirstAnswerToAQuestionAskedIsKept) {
  // Two rounds of answers, shape 2 and #111, then shape 6 and #222. Whatever was asked, nothing
  // from the second round may show up.
  const std::string answers =
      "\x1bP1$r2 q\x1b\\\x1b]12;#111\a\x1bP1$r6 q\x1b\\\x1b]12;#222\a";
  struct Case {
    const char* name;
    bool shapeAsked;
    bool colourAsked;
    int style;
    // Here "" stands for none, as it is compared with the text of cursorColour, which must be
    // empty when no colour is kept.
    const char* colour;
    unsigned count;
  };
  const Case cases[] = {
      {"both asked", true, true, 2, "#111", 2},
      {"shape only", true, false, 2, "", 1},
      {"colour only", false, true, -1, "#111", 1},
      {"nothing asked", false, false, -1, "", 0},
  };
  {
    SCOPED_TRACE("after the wait for answers");
    Decoding run;
    // The constructor asked both questions at 0, so these answers are one millisecond too late and
    // even the first round is dropped.
    run.feed(answers, answerWaitMs + 1);
    EXPECT_EQ(run.decoder.replies().count, 0u);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoding run;
    // Replaces the questions asked by the constructor. If it only added to them, the "nothing
    // asked" case would keep two answers.
    run.decoder.expectReplies(c.shapeAsked, c.colourAsked, 0);
    run.feed(answers, 1000);
    EXPECT_EQ(run.decoder.replies().cursorStyle, c.style);
    EXPECT_EQ(std::string(run.decoder.replies().cursorColour), c.colour);
    EXPECT_EQ(run.decoder.replies().count, c.count);
    // A dropped answer is still read to its end as a sequence, so none of its bytes turn into
    // keys.
    EXPECT_TRUE(run.keys.empty());
  }
}

TEST(KeyDecoding, EndlessStringIsSwallowedUpToItsTerminator) {
  // ST, BEL and CAN: two endings and a cancel. After each of them the x must be typed as usual,
  // however much was swallowed before it.
  for (const char* terminator : {"\x1b\\", "\a", "\x18"}) {
    Decoding run;
    run.feed("\x1b]12;" + std::string(100000, '5') + terminator + "x", 1000);
    EXPECT_EQ(describe(run.keys), describe({ch('x')}));
    EXPECT_EQ(run.decoder.replies().count, 0u);
  }
}

// A sequence's start with nothing after it within the wait was an Alt key;
// what comes later is typing of its own.
TEST(KeyDecoding, IntroducerAloneIsAnAltKeyAndWhatFollowsLaterIsTyped) {
  struct Case {
    const char* introducer;
    std::vector<Key> keys;
  };
  // Alt+] has no code and a mouse report cut short is dropped, so those two rows leave just the
  // typed 1.
  const Case cases[] = {
      {"\x1bP", {sc(25), ch('1')}},
      {"\x1bX", {sc(45), ch('1')}},
      {"\x1b]", {ch('1')}},
      {"\x1bO", {sc(24), ch('1')}},
      {"\x1b[M", {ch('1')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.introducer);
    Decoding run;
    run.feed(c.introducer, 1000);
    // No expire comes in between, so feed must settle the introducer by the time alone. Within the
    // wait the 1 would have been taken as part of the sequence.
    run.feed("1", 1000 + escapeWaitMs);
    EXPECT_EQ(describe(run.keys), describe(c.keys));
  }
}

TEST(KeyDecoding, SingleByteCharsetReadsBytesThroughItsTable) {
  // The table covers bytes 128 to 255, so a byte's entry is at its value minus 128. Entries left
  // at 0 mean that the byte gives no character.
  unsigned char latin1[128] = {};
  latin1[0xE9 - 128] = 130;  // e acute
  latin1[0xA0 - 128] = 255;  // no-break space
  latin1[0x90 - 128] = 5;    // a code below 128: no character to type
  Decoding run;
  run.decoder.setSingleByteCharset(latin1);
  // E9 and A0 give 130 and 255; 90 is dropped for its entry below 128, and C3 and A9 for their
  // zero entries. The a is plain ASCII and does not go through the table. ESC with E9 is Alt with
  // a character beyond ASCII, which gives nothing, and b follows. The literal is broken before a
  // and b so that they are not read as hex digits.
  run.feed("\xe9\xa0\x90\xc3\xa9" "a\x1b\xe9" "b", 1000);
  // UTF-8 is no longer read: its two bytes are no characters here.
  EXPECT_EQ(describe(run.keys), describe({ch(130), ch(255), ch('a'), ch('b')}));

  run.keys.clear();
  // A null table brings UTF-8 back on the same decoder. C3 A9 is then one character, 130, while
  // the E9 after it starts a three-byte character that does not arrive and is dropped by expire.
  run.decoder.setSingleByteCharset(nullptr);
  run.feed("\xc3\xa9\xe9", 1000);
  run.expire(1000 + escapeWaitMs);
  EXPECT_EQ(describe(run.keys), describe({ch(130)}));
}

}  // namespace
