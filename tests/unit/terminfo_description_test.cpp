// The terminal's description as read from the system's terminfo entries,
// and from a few small entries compiled here for what no installed one has.
#include "console/terminfo_description.h"

#include <gtest/gtest.h>

#include "console/encoder.h"
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// No terminal emulator named in the environment: what terminfo says alone.
const char* noEnvironment(const char*) { return nullptr; }

// Looks for the entry in the one-letter folder layout, such as /usr/share/terminfo/x/xterm for
// "xterm". The name must not be empty, as its first character names the folder. TERMINFO is not
// consulted, so entries compiled by CompiledEntries are not found this way.
bool installed(const char* term) {
  for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"})
    if (access((std::string(dir) + "/" + term[0] + "/" + term).c_str(), R_OK) == 0) return true;
  return false;
}

// Copies the bytes of the view into a string, so that an assertion compares contents and a failure
// prints them.
std::string text(const ControlString& s) { return std::string(s.view()); }

// One row of expectations for an entry described with no terminal emulator named in the
// environment. The fields are compared one by one in DescribedFromItsEntry.
struct Usable {
  const char* term;
  // The count after reduction to 8 or 16, not the entry's own number: an entry with 256 or 88
  // colours has 16 here.
  int colours;
  bool bce;
  const char* enterAlternateScreen;  // how it starts; "" for none
  // The exact bytes, compared whole; "" means the terminal is sent no shape request.
  const char* underlineCursor;
  const char* ownCursor;
  bool parsesStringSequences;
  bool asksCursorShape;
  char lightShade, mediumShade, fullBlock;  // acsc's glyphs; 0 for none
};

const Usable usableTerminals[] = {
    // 256 colours are used as 16; no Se-less guesswork: Ss and Se decide.
    {"xterm-256color", 16, true, "\x1b[?1049h", "\x1b[4 q", "\x1b[2 q", true, true, 0, 'a', 0},
    {"xterm", 8, true, "\x1b[?1049h", "\x1b[4 q", "\x1b[2 q", true, true, 0, 'a', 0},
    // No Ss, but xterm's cursor and F10 forms: DECSCUSR. Neither XT nor Ss:
    // the shape is not asked (GNU screen would print the request).
    {"screen", 8, false, "\x1b[?1049h", "\x1b[4 q", "\x1b[2 q", true, false, 'h', 'a', '0'},
    // tmux's own shape is its cursor-style setting: ESC [ 0 SP q.
    {"tmux-256color", 16, false, "\x1b[?1049h", "\x1b[4 q", "\x1b[0 q", true, true, 'h', 'a', '0'},
    // The Linux console: no alternate screen, no shape requests, no OSC.
    {"linux", 8, true, "", "", "", false, false, 'h', 'a', '0'},
    {"linux-16color", 16, true, "", "", "", false, false, 'h', 'a', '0'},
    // 88 colours; its acsc maps the blocks to its own glyph letters.
    {"rxvt-unicode", 16, true, "\x1b[?1049h", "\x1b[4 q", "\x1b[2 q", true, false, 'F', 'a', 'E'},
};

// Test names and failures show the entry's name, not the row's bytes.
void PrintTo(const Usable& row, std::ostream* out) { *out << row.term; }

// Carries no state of its own: it exists to hand a row of usableTerminals to the test through
// GetParam().
class UsableTerminal : public testing::TestWithParam<Usable> {};

TEST_P(UsableTerminal, DescribedFromItsEntry) {
  const Usable& expected = GetParam();
  // A missing entry fails the test instead of skipping it, so a machine without the larger ncurses
  // entry set cannot pass with rows left unchecked.
  ASSERT_TRUE(installed(expected.term))
      << expected.term << " has no terminfo entry here (Debian's ncurses-term has it)";
  // The lookup that finds nothing keeps the result independent of the terminal in which the tests
  // happen to run.
  TerminfoReading reading = describeTerminal(expected.term, "UTF-8", noEnvironment);
  ASSERT_TRUE(reading.usable) << reading.refusal;
  const TerminalDescription& d = reading.description;
  EXPECT_EQ(d.colours, expected.colours);
  EXPECT_EQ(d.backgroundColourErase, expected.bce);
  EXPECT_TRUE(d.utf8);
  // The sequence ESC [ ? 1 0 4 9 h is eight bytes long. Cutting there lets an entry add more after
  // it, and for "" the cut of an empty string is still empty.
  EXPECT_EQ(text(d.enterAlternateScreen).substr(0, 8), expected.enterAlternateScreen);
  // Entering and leaving go together: a terminal with one string but not the other would be left
  // on the wrong screen or be sent a pointless switch.
  EXPECT_EQ(d.enterAlternateScreen.empty(), d.leaveAlternateScreen.empty());
  EXPECT_EQ(text(d.underlineCursor), expected.underlineCursor);
  EXPECT_EQ(text(d.ownCursor), expected.ownCursor);
  EXPECT_EQ(d.parsesStringSequences, expected.parsesStringSequences);
  EXPECT_EQ(d.asksCursorShape, expected.asksCursorShape);
  EXPECT_FALSE(d.startLineDrawing.empty());
  EXPECT_FALSE(d.endLineDrawing.empty());
  // A glyph is the character to send while the line drawing set is on, and 0 says that acsc has no
  // usable one. For rxvt-unicode the light shade is 'F', where screen has 'h'.
  EXPECT_EQ(d.lightShadeAcs, expected.lightShade);
  EXPECT_EQ(d.mediumShadeAcs, expected.mediumShade);
  EXPECT_EQ(d.fullBlockAcs, expected.fullBlock);
}

// Makes one test per row, named by the entry instead of by its index, so that a failure or a
// filter can name the terminal.
INSTANTIATE_TEST_SUITE_P(Installed, UsableTerminal, testing::ValuesIn(usableTerminals),
                         [](const auto& param) {
                           std::string name = param.param.term;
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // "xterm-256color" becomes "xterm_256color". Two entries that differ in
                           // punctuation alone would collide, and names must be unique.
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The moves, attributes and modes a description takes, as one line.
std::string movesAndModes(const TerminalDescription& d) {
  // Flags that are set add a word, those that are not add nothing, and the strings follow at the
  // end. One comparison therefore covers the whole set, and a failure shows the two lines side by
  // side.
  std::string line;
  // Puts a space before a word unless it is the first, so the expected lines need no leading or
  // trailing blanks.
  auto add = [&](bool has, const char* what) {
    if (has) line += std::string(line.empty() ? "" : " ") + what;
  };
  // Writes ESC as the two characters ^[ so that a failure message does not send live control
  // sequences to the tester's terminal.
  auto shown = [](const ControlString& s) {
    std::string text;
    for (char c : s.view()) text += c == '\x1b' ? std::string("^[") : std::string(1, c);
    return text;
  };
  add(d.columnAddress, "CHA");
  add(d.rowAddress, "VPA");
  // The four moves share one word, which disappears if a single one is missing. CR/LF/BS below
  // works the same way, so an absent word does not tell which member was refused.
  add(d.cursorUp && d.cursorDown && d.cursorRight && d.cursorLeft, "CUU/CUD/CUF/CUB");
  add(d.carriageReturn && d.lineFeed && d.backspace, "CR/LF/BS");
  add(d.defaultsLeftOut, "defaults");
  add(d.bold, "bold");
  add(d.boldOffAlone, "SGR22");
  add(d.reverseOffAlone, "SGR27");
  add(d.eraseAll, "ED2");
  add(d.backgroundColourErase, "bce");
  // These are printed even when empty: "cursor=/" means neither a hide nor a show string, as
  // eterm-color expects.
  line += " clear=" + shown(d.clearScreen) + " cursor=" + shown(d.hideCursor) + "/" +
          shown(d.showCursor) + " wrap=" + shown(d.autowrapOff) + "/" + shown(d.autowrapOn);
  return line;
}

TEST(TerminfoDescription, MovesAttributesAndModesAreTheEntrys) {
  // The built-in description is put through the same formatter, so the xterm-256color case checks
  // that reading the entry yields the same moves and modes as the default.
  const std::string xtermLike = movesAndModes(xtermLikeDescription());
  const std::string decModes = " cursor=^[[?25l/^[[?25h wrap=^[[?7l/^[[?7h";
  const struct {
    const char* term;
    std::string expected;
  } cases[] = {
      // Every short form: the bytes of the xterm-like default.
      {"xterm-256color", xtermLike},
      // DECTCEM alone out of the console's civis and cnorm; ED 2 all the same.
      {"linux", "CHA VPA CUU/CUD/CUF/CUB CR/LF/BS defaults bold SGR22 SGR27 ED2 bce "
                "clear=^[[H^[[J" + decModes},
      // No rmam, but xterm's kind: DECAWM.
      {"tmux-256color", "CHA VPA CUU/CUD/CUF/CUB CR/LF/BS defaults bold SGR22 SGR27 ED2 "
                        "clear=^[[H^[[J" + decModes},
      // Emacs' term: no hpa, vpa, civis, rmam; bold goes off by SGR 0 only.
      {"eterm-color", "CUU/CUD/CUF/CUB CR/LF/BS bold SGR27 clear=^[[H^[[J cursor=/ wrap=/"},
      // No rmam, but it would wrap at once after column 80 (am without
      // xenl) and scroll on the last cell: DECAWM is tried.
      {"ansi", "CHA VPA CUU/CUD/CUF/CUB bold clear=^[[H^[[J cursor=/ wrap=^[[?7l/^[[?7h"},
  };
  // Pins the default to a literal first. Without this, a change made to both the default and the
  // reader would still compare equal in the xterm-256color case.
  ASSERT_EQ(xtermLike, "CHA VPA CUU/CUD/CUF/CUB CR/LF/BS defaults bold SGR22 SGR27 ED2 bce "
                       "clear=^[[H^[[2J" + decModes);
  for (const auto& c : cases) {
    ASSERT_TRUE(installed(c.term)) << c.term << " has no terminfo entry here (Debian's ncurses-term)";
    TerminfoReading reading = describeTerminal(c.term, "UTF-8", noEnvironment);
    ASSERT_TRUE(reading.usable) << reading.refusal;
    EXPECT_EQ(movesAndModes(reading.description), c.expected) << c.term;
  }
}

// The environment of one case, as NAME=value entries.
std::vector<std::string> caseEnvironment;

// Stands in for getenv over caseEnvironment. The "=" in the prefix keeps TMUX from matching a
// longer name such as TMUX_PANE. For "VTE_VERSION=7006" it returns a pointer to "7006" inside the
// stored entry, so the pointer holds until the vector is changed. A name that is not there gives
// null, as getenv does.
const char* caseLookup(const char* name) {
  std::string prefix = std::string(name) + "=";
  for (const std::string& entry : caseEnvironment)
    if (entry.starts_with(prefix)) return entry.c_str() + prefix.size();
  return nullptr;
}

// The DECSCUSR in bytes, or "" when there is none.
std::string shapeIn(const std::string& bytes) {
  // Finds the final " q" first and then searches backwards for the nearest ESC [, which skips
  // other sequences sent earlier. With ESC [ 2 SP q at offset 0, end is 3 and the length is 3 + 2
  // - 0 = 5. An ESC [ has to come before the " q".
  size_t end = bytes.find(" q");
  if (end == std::string::npos) return "";
  size_t start = bytes.rfind("\x1b[", end);
  return bytes.substr(start, end + 2 - start);
}

// What each kind of terminal gets: the shape it answered where the answer
// holds, else what gives it its own shape back.
TEST(CursorShape, GivenBackPerTerminalKind) {
  const struct {
    const char* what;
    const char* term;
    std::vector<std::string> environment;
    int answered;  // DECRQSS's N; -1: no answer
    const char* givenBack;
    // What the game sets during play, compared with underlineCursor. It is the same with or
    // without an answer: both mlterm rows expect the block.
    const char* whilePlaying;
  } cases[] = {
      {"xterm without an answer: its Se, the steady block", "xterm-256color",
       {"XTERM_VERSION=XTerm(379)"}, -1, "\x1b[2 q", "\x1b[4 q"},
      {"xterm: the shape it answered", "xterm-256color", {"XTERM_VERSION=XTerm(379)"}, 1,
       "\x1b[1 q", "\x1b[4 q"},
      {"a shape answered as 0 is given back as 0, not as Se", "xterm-256color", {}, 0, "\x1b[0 q",
       "\x1b[4 q"},
      {"an unknown xterm-like terminal: Se", "xterm-256color", {}, -1, "\x1b[2 q", "\x1b[4 q"},
      {"rxvt-unicode: a steady block, not 0's blinking one", "rxvt-unicode-256color",
       {"COLORTERM=rxvt-xpm"}, -1, "\x1b[2 q", "\x1b[4 q"},
      {"mlterm: a block while playing, the underline unseen there", "xterm",
       {"MLTERM=3.9.3"}, -1, "\x1b[2 q", "\x1b[2 q"},
      {"mlterm: the shape it answered", "xterm", {"MLTERM=3.9.3"}, 3, "\x1b[3 q", "\x1b[2 q"},
      {"st: 0, its own steady block", "st-256color", {}, -1, "\x1b[0 q", "\x1b[4 q"},
      {"alacritty: 0, the shape in its settings", "alacritty", {"ALACRITTY_SOCKET=/tmp/a"}, -1,
       "\x1b[0 q", "\x1b[4 q"},
      {"konsole", "xterm-256color", {"KONSOLE_VERSION=221203"}, -1, "\x1b[0 q", "\x1b[4 q"},
      {"a VTE terminal without an answer", "xterm-256color", {"VTE_VERSION=7006"}, -1,
       "\x1b[0 q", "\x1b[4 q"},
      {"a VTE terminal: the shape it answered", "xterm-256color", {"VTE_VERSION=7006"}, 6,
       "\x1b[6 q", "\x1b[4 q"},
      {"kitty: its answer names another shape, so 0", "xterm-256color", {"KITTY_WINDOW_ID=1"}, 1,
       "\x1b[0 q", "\x1b[4 q"},
      {"tmux in kitty: tmux's own setting, 0", "tmux-256color",
       {"TMUX=/tmp/tmux-0/default,1,0", "KITTY_WINDOW_ID=1"}, -1, "\x1b[0 q", "\x1b[4 q"},
      {"tmux started as screen", "screen", {"TMUX=/tmp/tmux-0/default,1,0"}, -1, "\x1b[0 q",
       "\x1b[4 q"},
      {"GNU screen in konsole: screen's Se", "screen", {"STY=1.pts-0", "KONSOLE_VERSION=221203"},
       -1, "\x1b[2 q", "\x1b[4 q"},
      {"the Linux console: no shapes at all", "linux", {}, 1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(installed(c.term)) << c.term << " has no terminfo entry here (Debian's ncurses-term)";
    // Must be set before describeTerminal runs, because caseLookup reads it during that call.
    caseEnvironment = c.environment;
    TerminfoReading reading = describeTerminal(c.term, "UTF-8", caseLookup);
    ASSERT_TRUE(reading.usable) << reading.refusal;
    char room[controlBytesCapacity];
    // The description supplies the fallback shape and the answer may override it. The bytes are
    // counted, not terminated, so the string below is built from room and n.
    long n = giveBackBytes(reading.description, TerminalAnswers{c.answered, ""}, room);
    EXPECT_EQ(shapeIn(std::string(room, static_cast<size_t>(n))), c.givenBack);
    EXPECT_EQ(text(reading.description.underlineCursor), c.whilePlaying);
  }
  // The vector outlives the test, so it is emptied to leave no variables behind for a later user
  // of caseLookup.
  caseEnvironment.clear();
}

// The enabling string assigns the sets once: ESC ( B puts ASCII in G0 and ESC ) 0 puts line
// drawing in G1. After that the single bytes SO (0x0e) and SI (0x0f) switch between them, so
// starting and ending a run of glyphs costs one byte each.
TEST(TerminfoDescription, ScreenTakesItsLineDrawingSetOnce) {
  TerminfoReading reading = describeTerminal("screen", "UTF-8", noEnvironment);
  ASSERT_TRUE(reading.usable);
  EXPECT_EQ(text(reading.description.enableLineDrawing), "\x1b(B\x1b)0");
  EXPECT_EQ(text(reading.description.startLineDrawing), "\x0e");
  EXPECT_EQ(text(reading.description.endLineDrawing), "\x0f");
}

// The spelling may vary in case and hyphen, but a name that merely begins with "UTF" does not
// count. A null codeset is accepted as input and means not UTF-8.
TEST(TerminfoDescription, OnlyAUtf8CodesetIsUtf8) {
  const struct {
    const char* codeset;
    bool utf8;
  } cases[] = {{"UTF-8", true}, {"utf8", true},         {"ANSI_X3.4-1968", false},
               {"ISO-8859-1", false}, {"UTF-16", false}, {nullptr, false}};
  for (const auto& c : cases) {
    TerminfoReading reading = describeTerminal("xterm-256color", c.codeset, noEnvironment);
    ASSERT_TRUE(reading.usable);
    EXPECT_EQ(reading.description.utf8, c.utf8) << (c.codeset ? c.codeset : "(none)");
  }
}

// The whole line is compared, since it is what the player sees. "dumb" lacks both cursor movement
// and colours and gets the cursor message, so that lack is reported first. An empty TERM and a
// null one read the same. The vt100 and dumb entries must be installed, or the "no terminfo entry"
// message would come instead.
TEST(TerminfoDescription, RefusesWhatCannotShowTheGame) {
  const struct {
    const char* term;
    const char* refusal;
  } cases[] = {
      {"vt100",
       "wordsearch: terminal \"vt100\" has no colours; the game needs a colour terminal such as "
       "xterm-256color"},
      {"dumb",
       "wordsearch: terminal \"dumb\" cannot move its cursor; the game needs a terminal such as "
       "xterm-256color"},
      {"no-such-terminal-here",
       "wordsearch: terminal \"no-such-terminal-here\" has no terminfo entry; set TERM to your "
       "terminal's type, such as xterm-256color"},
      {"", "wordsearch: TERM is not set; set it to your terminal's type, such as xterm-256color"},
      {nullptr, "wordsearch: TERM is not set; set it to your terminal's type, such as xterm-256color"},
  };
  for (const auto& c : cases) {
    TerminfoReading reading = describeTerminal(c.term, "UTF-8", noEnvironment);
    EXPECT_FALSE(reading.usable) << (c.term ? c.term : "(unset)");
    EXPECT_EQ(reading.refusal, c.refusal);
  }
}

TEST(TerminfoDescription, RefusalNeverEchoesControlBytes) {
  // The line goes to the terminal: a TERM holding a title-setting OSC must
  // not reach it as one.
  std::string term = "\x1b]0;owned\x07" + std::string(60, 'x');
  // The name is 70 bytes: ten for the OSC with its ESC and BEL, then sixty x's. That is long
  // enough to be shortened as well as cleaned.
  TerminfoReading reading = describeTerminal(term.c_str(), "UTF-8", noEnvironment);
  ASSERT_FALSE(reading.usable);
  // Accepts printable ASCII alone, from space to tilde. The character is printed as a number on
  // failure, so the message does not emit the byte it complains about.
  for (char c : reading.refusal) EXPECT_TRUE(c >= ' ' && c <= '~') << int(c);
  // A control byte is replaced by one question mark, not removed: ESC and BEL become the two marks
  // around "]0;owned". The quote at the start shows that the name is kept from its first byte.
  EXPECT_NE(reading.refusal.find("\"?]0;owned?xxx"), std::string::npos) << reading.refusal;
  // The dots stand inside the closing quote, marking the name itself as cut short.
  EXPECT_NE(reading.refusal.find("...\""), std::string::npos) << reading.refusal;
}

// Entries no installed terminal has, compiled with tic into a folder that
// TERMINFO points at while the test runs.
class CompiledEntries : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/wordsearch-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Stored before tic runs, because GoogleTest calls TearDown even when an assertion in SetUp
    // fails, and the folder can then still be removed.
    dir_ = pattern;
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before tic opens it.
    std::ofstream(dir_ + "/entries.src") << entries;
    // The -x option makes tic keep extended capabilities such as Ss and Se, which it would
    // otherwise drop, and -o puts the compiled entries in the test's own folder.
    std::string command = "tic -x -o " + dir_ + " " + dir_ + "/entries.src 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "tic (ncurses-bin) cannot compile the entries";
    setenv("TERMINFO", dir_.c_str(), 1);
  }
  void TearDown() override {
    // Later tests in this process read the installed entries, and the folder named here is about
    // to disappear.
    unsetenv("TERMINFO");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Source text for tic: a name line, then indented capabilities. The backslashes are doubled so
  // that tic, not the C++ compiler, sees \E and octal escapes. A capability given before
  // use=ws-base takes precedence over the base's, and a trailing @, as in setaf@, cancels the
  // inherited one. An entry thus states just what differs from an eight-colour terminal with ANSI
  // cursor and colour strings.
  static constexpr const char* entries =
      "ws-base|base for the test entries,\n"
      "\tcup=\\E[%i%p1%d;%p2%dH, colors#8, setaf=\\E[3%p1%dm, kf10=\\E[21~,\n"
      "ws-padded|padding in the strings it sends,\n"
      "\tsmcup=\\E[?1049h$<5>, rmcup=$<2*/>\\E[?1049l, use=ws-base,\n"
      "ws-four|four colours,\n"
      "\tcolors#4, use=ws-base,\n"
      "ws-fifteen|fifteen colours,\n"
      "\tcolors#15, use=ws-base,\n"
      "ws-sixteen|sixteen colours,\n"
      "\tcolors#16, use=ws-base,\n"
      "ws-88|eighty-eight colours,\n"
      "\tcolors#88, use=ws-base,\n"
      "ws-shape|Ss without Se,\n"
      "\tSs=\\E[%p1%d q, use=ws-base,\n"
      "ws-long|an alternate screen too long to keep (71 bytes),\n"
      "\tsmcup=\\E[?1049h\\E[22;0;0t\\E[22;0;0t\\E[22;0;0t\\E[22;0;0t\\E[22;0;0t\\E[22;0;0t\\E[22;0;0t,\n"
      "\trmcup=\\E[?1049l, use=ws-base,\n"
      "ws-console|cursor set the Linux console's way,\n"
      "\tcnorm=\\E[?25h\\E[?0c, Ss=\\E[%p1%d q, Se=\\E[2 q, use=ws-base,\n"
      "ws-other|no xterm forms and no Ss,\n"
      "\tkf10=\\EOY, smacs=\\E(0, acsc=aahh00, use=ws-base,\n"
      "ws-vt52|a colour terminal with its own control language,\n"
      "\tcup=\\EY%p1%' '%+%c%p2%' '%+%c, setaf=\\Eb%p1%'0'%+%c, use=ws-base,\n"
      "ws-setf|colours through setf only, in its own order,\n"
      "\tsetaf@, setf=\\E[3%?%p1%{1}%=%t4%e%p1%{4}%=%t1%e%p1%d%;m, use=ws-base,\n"
      "ws-codepage|line drawing and strings in 8-bit bytes,\n"
      "\tsmacs=\\E[12m, rmacs=\\E[10m, acsc=a\\261h\\2600\\333qq,\n"
      "\tsmcup=\\2331049h, rmcup=\\2331049l, use=ws-base,\n"
      // Parameters taken as strings, which tiparm would read as addresses.
      "ws-string-shape|Ss takes a string,\n"
      "\tSs=\\E[%p1%s q, use=ws-base,\n"
      "ws-string-colour|setaf takes a string in a format of its own,\n"
      "\tsetaf=\\E[3%p1%:-3sm, use=ws-base,\n"
      "ws-string-length|cup takes the length of a string,\n"
      "\tcup=\\E[%i%p1%l%d;%p2%dH, use=ws-base,\n"
      "ws-odd-moves|moves the console does not take: CHA counted from 0, CUF in its own way,\n"
      "\thpa=\\E[%p1%dG, vpa=\\E[%i%p1%dd, cuf=\\E[%p1%d C, cub=\\E[%p1%dD, cr=\\E[G,\n"
      "\tcivis=\\E[>5h, cnorm=\\E[>5l, use=ws-base,\n"
      "ws-plain-percent|a plain % before an s, and a variable named s,\n"
      "\tSs=\\E[%p1%Ps%gs%d q%%s, use=ws-base,\n";

  // The temporary folder, holding both the source and the compiled entries. Empty until mkdtemp
  // succeeds, which is how TearDown knows whether there is something to delete.
  std::string dir_;
};

// Terminfo writes delays as $<...> inside a string. The entry has one after the sequence and one
// before it, with the * and / flags, and neither may reach the terminal as text.
TEST_F(CompiledEntries, PaddingIsDropped) {
  TerminfoReading reading = describeTerminal("ws-padded", "UTF-8", noEnvironment);
  ASSERT_TRUE(reading.usable) << reading.refusal;
  EXPECT_EQ(text(reading.description.enterAlternateScreen), "\x1b[?1049h");
  EXPECT_EQ(text(reading.description.leaveAlternateScreen), "\x1b[?1049l");
}

// A terminal with too few colours is told its number, unlike vt100, whose message says it has
// none.
TEST_F(CompiledEntries, FewerThanEightColoursAreCounted) {
  TerminfoReading reading = describeTerminal("ws-four", "UTF-8", noEnvironment);
  EXPECT_FALSE(reading.usable);
  EXPECT_EQ(reading.refusal,
            "wordsearch: terminal \"ws-four\" has only 4 colours; the game needs a colour terminal such "
            "as xterm-256color");
}

// Sixteen colours or more are used as sixteen; from 8 to 15, as eight.
TEST_F(CompiledEntries, ColoursCountAsEightOrSixteen) {
  // The values sit on both sides of the limit: 15 still counts as 8, while 16 is the first to
  // count as 16.
  const struct {
    const char* term;
    int colours;
  } cases[] = {{"ws-base", 8}, {"ws-fifteen", 8}, {"ws-sixteen", 16}, {"ws-88", 16}};
  for (const auto& c : cases) {
    TerminfoReading reading = describeTerminal(c.term, "UTF-8");
    ASSERT_TRUE(reading.usable) << reading.refusal;
    EXPECT_EQ(reading.description.colours, c.colours) << c.term;
  }
}

// The entry's Ss is ESC [ %d SP q, so parameter 4 gives the underline and 2 the steady block. With
// no Se to say how to restore the shape, 2 is used for giving it back.
TEST_F(CompiledEntries, WithoutSeTheShapeBackIsSteadyBlockNeverZero) {
  TerminfoReading reading = describeTerminal("ws-shape", "UTF-8", noEnvironment);
  ASSERT_TRUE(reading.usable);
  EXPECT_EQ(text(reading.description.underlineCursor), "\x1b[4 q");
  EXPECT_EQ(text(reading.description.ownCursor), "\x1b[2 q");
}

// smcup is 8 bytes plus seven repeats of a 9-byte sequence, 71 in total. rmcup would fit by itself
// but is dropped too, since leaving a screen that was not entered makes no sense. The terminal
// stays usable without them.
TEST_F(CompiledEntries, AStringTooLongToKeepDropsItsPair) {
  TerminfoReading reading = describeTerminal("ws-long", "UTF-8", noEnvironment);
  ASSERT_TRUE(reading.usable);
  EXPECT_TRUE(reading.description.enterAlternateScreen.empty());
  EXPECT_TRUE(reading.description.leaveAlternateScreen.empty());
}

// The entry has Ss, Se and the base's F10 string, which would otherwise point to an xterm-like
// terminal. The ESC [ ? 0 c at the end of cnorm outweighs them, so no shape is requested.
TEST_F(CompiledEntries, LinuxConsoleCursorFormsMeanTheConsoleFamily) {
  TerminfoReading reading = describeTerminal("ws-console", "UTF-8", noEnvironment);
  ASSERT_TRUE(reading.usable);
  EXPECT_TRUE(reading.description.underlineCursor.empty());
  EXPECT_TRUE(reading.description.ownCursor.empty());
  EXPECT_FALSE(reading.description.parsesStringSequences);
}

TEST_F(CompiledEntries, NeitherSsNorXtermFormsMeansNoShapesAndNoStrings) {
  TerminfoReading reading = describeTerminal("ws-other", "ISO-8859-1", noEnvironment);
  ASSERT_TRUE(reading.usable);
  const TerminalDescription& d = reading.description;
  EXPECT_TRUE(d.underlineCursor.empty());
  EXPECT_FALSE(d.parsesStringSequences);
  EXPECT_FALSE(d.utf8);
  EXPECT_FALSE(d.backgroundColourErase);
  // smacs without rmacs: the set could not be left again, so it is not used.
  EXPECT_TRUE(d.startLineDrawing.empty());
  // acsc does list h and 0 here, but a glyph means nothing without the set that draws it, so these
  // are 0 as well.
  EXPECT_EQ(d.lightShadeAcs, 0);
  EXPECT_EQ(d.fullBlockAcs, 0);
}

// The vt52 entry inherits eight colours, so its refusal comes from the form of its strings: cup is
// ESC Y with two offset characters.
TEST_F(CompiledEntries, OnlyAnsiCursorAndColourSequencesAreTaken) {
  TerminfoReading vt52 = describeTerminal("ws-vt52", "UTF-8", noEnvironment);
  EXPECT_FALSE(vt52.usable);
  EXPECT_EQ(vt52.refusal,
            "wordsearch: terminal \"ws-vt52\" does not take ANSI (ECMA-48) cursor and colour sequences; "
            "the game needs a terminal such as xterm-256color");
  // setaf is cancelled here, and setf swaps two numbers: 1 gives ESC [ 3 4 m and 4 gives ESC [ 3 1
  // m, while 2 gives ESC [ 3 2 m. Having setf in place of setaf is no ground for refusal.
  EXPECT_TRUE(describeTerminal("ws-setf", "UTF-8", noEnvironment).usable);
}

TEST_F(CompiledEntries, NoByteAboveAsciiComesFromTheEntry) {
  // Code-page glyphs in acsc and 8-bit CSI strings: the blocks get their
  // stand-ins and the alternate screen is not used.
  TerminfoReading reading = describeTerminal("ws-codepage", "ISO-8859-1", noEnvironment);
  // The 8-bit strings cost the terminal those features, not its place: the line drawing set below
  // is still taken, because its own strings are 7-bit.
  ASSERT_TRUE(reading.usable) << reading.refusal;
  const TerminalDescription& d = reading.description;
  EXPECT_EQ(text(d.startLineDrawing), "\x1b[12m");
  EXPECT_EQ(d.mediumShadeAcs, 0);
  EXPECT_EQ(d.lightShadeAcs, 0);
  EXPECT_EQ(d.fullBlockAcs, 0);
  EXPECT_TRUE(d.enterAlternateScreen.empty());
  EXPECT_TRUE(d.leaveAlternateScreen.empty());
}

// Moves are judged one by one, so a refused form does not take its neighbours with it: cub is
// accepted beside a cuf that is not. vpa passes where hpa fails because its %i makes the count
// start at 1.
TEST_F(CompiledEntries, OnlyMovesInEcma48sFormsAreTaken) {
  TerminfoReading reading = describeTerminal("ws-odd-moves", "UTF-8", noEnvironment);
  ASSERT_TRUE(reading.usable) << reading.refusal;
  const TerminalDescription& d = reading.description;
  EXPECT_FALSE(d.columnAddress);  // ESC [ 0 G for column 1
  EXPECT_TRUE(d.rowAddress);
  // The space before the C makes this a different control sequence from CUF.
  EXPECT_FALSE(d.cursorRight);
  EXPECT_TRUE(d.cursorLeft);
  EXPECT_FALSE(d.cursorUp);  // the entry has no cuu
  // The entry's cr is ESC [ G and not the single byte CR.
  EXPECT_FALSE(d.carriageReturn);
  // A cursor hidden another way is hidden that way.
  EXPECT_EQ(text(d.hideCursor), "\x1b[>5h");
  EXPECT_EQ(text(d.showCursor), "\x1b[>5l");
}

// The three entries take a string in different ways: plain %s, %s with a width and flag (%:-3s),
// and %l, which takes a length. The game passes numbers, which would be followed as pointers, so
// the entry is refused before expansion and the message names the capability at fault.
TEST_F(CompiledEntries, AParameterTakenAsAStringIsRefused) {
  const struct {
    const char* term;
    const char* capability;
  } cases[] = {{"ws-string-shape", "Ss"}, {"ws-string-colour", "setaf"}, {"ws-string-length", "cup"}};
  for (const auto& c : cases) {
    TerminfoReading reading = describeTerminal(c.term, "UTF-8", noEnvironment);
    EXPECT_FALSE(reading.usable) << c.term;
    EXPECT_EQ(reading.refusal, std::string("wordsearch: terminal \"") + c.term +
                                   "\" has a terminfo entry the game cannot use (its " +
                                   c.capability +
                                   " takes a string); the game needs a terminal such as "
                                   "xterm-256color");
  }
  // The letter s after a percent code is not always a string. Here %Ps stores the parameter in
  // variable s, %gs fetches it, %d prints it and %% is a literal percent sign followed by s. With
  // 4 the result is ESC [ 4 SP q and then "%s", so a plain search for "%s" would refuse this entry
  // wrongly.
  TerminfoReading plain = describeTerminal("ws-plain-percent", "UTF-8", noEnvironment);
  ASSERT_TRUE(plain.usable) << plain.refusal;
  EXPECT_EQ(text(plain.description.underlineCursor), "\x1b[4 q%s");
}

}  // namespace
