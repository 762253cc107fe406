// The script reader both the stand-in and the Windows input player use: the events a script
// becomes (times, kinds, arguments, order), the answers it keeps for modal calls, and the rules
// of those answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../standin/script/script.h"

namespace {

using script::Kind;

// An event as a line of text: "TIME_MS KIND A B [VERB ARGS...]".
std::string Describe(const script::Event &e) {
  // The table is indexed by int(e.kind), so its order has to follow the order of script::Kind for
  // each event to print under its own word.
  static const char *const kinds[] = {"keydown", "keyup", "move", "down", "up", "menu", "command", "text", "close", "verb"};
  // Times are kept at a thousand times the script's milliseconds (frame 30 becomes 30000 below),
  // so dividing gives back the script's time: a due of 120000 prints as 120.
  std::string text = std::to_string(e.due / 1000) + " " + kinds[int(e.kind)] + " " + std::to_string(e.a) + " " +
                     std::to_string(e.b);
  // Only events made from a delivered verb carry a verb; the others print just time, kind and the
  // two numbers.
  if (!e.verb.empty()) text += " " + e.verb;
  for (const std::string &arg : e.args) text += " " + arg;
  return text;
}

std::vector<std::string> Events(const std::string &text) {
  script::Script parsed;
  // The bool says whether a verb becomes an event: "picture" lines come out as verb events, while
  // "msgbox" lines are kept as answers and give no event.
  const std::string problem = script::Parse(text, {{"picture", true}, {"msgbox", false}}, &parsed);
  EXPECT_EQ("", problem) << text;
  std::vector<std::string> events;
  for (const script::Event &e : parsed.events) events.push_back(Describe(e));
  return events;
}

TEST(Script, LinesBecomeTimedEventsInOrder) {
  struct Case {
    const char *script;
    std::vector<std::string> events;
  } cases[] = {
      // A key is released a frame later (the last frame line counts for the whole script) or after its hold.
      {"100 key A\nframe 20\n", {"100 keydown 65 0", "120 keyup 65 0"}},
      {"100 key F2 35\n+10 keyup SHIFT\n", {"100 keydown 113 0", "110 keyup 16 0", "135 keyup 113 0"}},
      // A click moves, presses, and releases a frame later; down and up at once.
      {"50 click right 3 4\n", {"50 move 3 4", "50 down 1 0", "60 up 1 0"}},
      {"5 down middle\n6 up left 7 8\n", {"5 down 2 0", "6 move 7 8", "6 up 0 0"}},
      // A drag moves in frame steps from its first point to its last, released there.
      {"frame 25\n0 drag left 0 0 100 -50 100\n",
       {"0 move 0 0", "0 down 0 0", "25 move 25 -12", "50 move 50 -25", "75 move 75 -37", "100 move 100 -50",
        "100 up 0 0"}},
      // Events of one time keep their script order; later lines may come earlier in time.
      {"200 menu 40001\n100 command 1 5\n100 text 1001 \"a b\"\n100 close\n",
       {"100 command 1 5", "100 text 1001 0 a b", "100 close 0 0", "200 menu 40001 0"}},
      // Relative times count from the line before; a delivered verb keeps its words.
      {"300 picture one.bmp\n+50 picture two.bmp desktop\n",
       {"300 verb 0 0 picture one.bmp", "350 verb 0 0 picture two.bmp desktop"}},
  };
  // Each script is parsed whole and its events are compared in order. In the drag case, 100 ms at
  // a 25 ms frame gives four steps, and y goes -50 × k / 4 with the fraction dropped, so -12 and
  // -37.
  for (const Case &c : cases) EXPECT_EQ(c.events, Events(c.script)) << c.script;
}

TEST(Script, AnswersAreKeptByVerbInScriptOrder) {
  script::Script parsed;
  // The two msgbox lines become answers, so only "key A" makes events: a keydown and a keyup one
  // frame later.
  ASSERT_EQ("", script::Parse("frame 30\n500 msgbox no\n100 msgbox yes\n200 key A\n", {{"msgbox", false}}, &parsed));
  EXPECT_EQ(30000, parsed.frame);
  ASSERT_EQ(1u, parsed.answers.size());
  // Answers stay in script order, not time order: the 500 ms answer comes first although the 100
  // ms one is due sooner.
  const auto &answers = parsed.answers["msgbox"];
  ASSERT_EQ(2u, answers.size());
  EXPECT_EQ(500000, answers[0].due);
  EXPECT_EQ(std::vector<std::string>{"no"}, answers[0].args);
  EXPECT_EQ(100000, answers[1].due);
  EXPECT_EQ(2u, parsed.events.size());
}

TEST(Script, ProblemsNameTheirLineAndLeaveNothing) {
  struct Case {
    const char *script, *problem;
  } cases[] = {
      {"100 key\n", "line 1: expected: key KEY"},
      {"\n# note\n100 fly\n", "line 3: unknown verb 'fly'"},
      {"100 msgbox ok\nframe 0\n", "line 2: expected: frame MS"},
      {"100 text 5 \"open\n", "line 1: unclosed quote"},
      {"-5 close\n", "line 1: expected: TIME VERB ... (or frame MS)"},
      {"100 close\n200 drag left 1 2 3\n", "line 2: expected: drag BUTTON X0 Y0 X1 Y1 [MS]"},
  };
  for (const Case &c : cases) {
    script::Script parsed;
    EXPECT_EQ(c.problem, script::Parse(c.script, {{"msgbox", false}}, &parsed)) << c.script;
    EXPECT_TRUE(parsed.events.empty() && parsed.answers.empty()) << c.script;
  }
}

TEST(Script, KeysAndCharacters) {
  struct Case {
    const char *word;
    int vk;
  } keys[] = {{"a", 'A'}, {"7", '7'}, {"VK_ESCAPE", VK_ESCAPE}, {"pagedown", VK_NEXT}, {"F12", VK_F12},
              {"NUMPAD3", VK_NUMPAD3}, {"0x41", 0x41}, {"ctrl", VK_CONTROL}};
  // Letters and key names match in either case and with or without "VK_"; function keys run to
  // F12, NUMPAD needs its digit, and hex numbers are taken as key codes.
  for (const Case &k : keys) {
    int vk = 0;
    EXPECT_TRUE(script::ParseKey(k.word, &vk)) << k.word;
    EXPECT_EQ(k.vk, vk) << k.word;
  }
  // 256 and -1 fall outside the key codes these cases accept, and F13 and a bare NUMPAD are
  // refused.
  for (const char *bad : {"F13", "NUMPAD", "256", "-1", "KEY"}) {
    int vk;
    EXPECT_FALSE(script::ParseKey(bad, &vk)) << bad;
  }
  // The arguments after the key are shift and then control: shift gives capitals and the shifted
  // symbol ('2' gives '@'), control with C gives 3, and a key with no character gives 0.
  EXPECT_EQ('a', script::CharOfKeyPress('A', false, false));
  EXPECT_EQ('A', script::CharOfKeyPress('A', true, false));
  EXPECT_EQ(3, script::CharOfKeyPress('C', false, true));
  EXPECT_EQ('@', script::CharOfKeyPress('2', true, false));
  EXPECT_EQ('?', script::CharOfKeyPress(VK_OEM_2, true, false));
  EXPECT_EQ(0, script::CharOfKeyPress(VK_F1, false, false));
}

TEST(Script, FileAnswersFillTheDialogsStructure) {
  struct Case {
    const char *answer, *defExt;
    DWORD maxFile;
    DWORD error;
    const char *file;
    int offset, extension;
  } cases[] = {
      {"docs\\notes", "txt", 260, 0, "docs\\notes.txt", 5, 11},
      {"a/b.c.d", "txt", 260, 0, "a/b.c.d", 2, 6},
      {"plain", nullptr, 260, 0, "plain", 0, 0},
      {"dir\\", "txt", 260, FNERR_INVALIDFILENAME, "", 0, 0},
      {"long.name", nullptr, 9, FNERR_BUFFERTOOSMALL, "\x0a", 0, 0},  // the size needed in its first word
  };
  // The default extension is added only when the name has none. nFileOffset is the index after the
  // last separator ("docs\" gives 5), and nFileExtension is the index after the last dot (11 in
  // "docs\notes.txt"). With nMaxFile 9, "long.name" needs 10 bytes, its 9 characters and the
  // terminator.
  for (const Case &c : cases) {
    char file[260] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = c.maxFile;
    ofn.lpstrDefExt = c.defExt;
    EXPECT_EQ(c.error, script::FillFileAnswer(&ofn, c.answer)) << c.answer;
    EXPECT_STREQ(c.file, file) << c.answer;
    EXPECT_EQ(c.offset, ofn.nFileOffset) << c.answer;
    EXPECT_EQ(c.extension, ofn.nFileExtension) << c.answer;
  }
}

TEST(Script, MessageBoxAndDialogAnswers) {
  // Names match in any case and a bare number passes through; an unknown word, or more than one
  // word, gives 0.
  EXPECT_EQ(IDYES, script::MessageBoxAnswer({"Yes"}));
  EXPECT_EQ(IDCANCEL, script::MessageBoxAnswer({"cancel"}));
  EXPECT_EQ(11, script::MessageBoxAnswer({"11"}));
  EXPECT_EQ(0, script::MessageBoxAnswer({"maybe"}));
  EXPECT_EQ(0, script::MessageBoxAnswer({"yes", "no"}));
  std::vector<script::DialogAction> actions;
  // Actions are split at ';', their spaces trimmed and empty pieces skipped, and "type" keeps the
  // rest of its words as one text.
  ASSERT_TRUE(script::ParseDialogActions("select 1004 26; type 1001 two words ; click 1006;; close", &actions));
  ASSERT_EQ(4u, actions.size());
  EXPECT_EQ(script::DialogAction::Select, actions[0].kind);
  EXPECT_EQ(1004, actions[0].control);
  EXPECT_EQ(26, actions[0].index);
  EXPECT_EQ(script::DialogAction::Type, actions[1].kind);
  EXPECT_EQ("two words", actions[1].text);
  EXPECT_EQ(script::DialogAction::Click, actions[2].kind);
  EXPECT_EQ(script::DialogAction::Close, actions[3].kind);
  for (const char *bad : {"press 1", "click", "select 5", "click x"}) {
    std::vector<script::DialogAction> none;
    EXPECT_FALSE(script::ParseDialogActions(bad, &none)) << bad;
  }
}

// A wave of one second (100 bytes a second, 100 bytes of data).
std::vector<unsigned char> Wave() {
  // A PCM header for one channel at 100 samples a second, 100 bytes a second, block align 1 and 8
  // bits, followed by a data chunk of 100 bytes.
  std::vector<unsigned char> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                  1, 0, 1, 0, 100, 0, 0, 0, 100, 0, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 100, 0, 0, 0};
  w.resize(w.size() + 100, 0x80);
  // The RIFF size counts everything after its own 8 bytes: 44 + 100 - 8 = 136, which fits in the
  // low byte.
  w[4] = (unsigned char)(w.size() - 8);
  return w;
}

// The clock the sound services read, in the same units as the script's times: a wave of one second
// is done at 1000000.
long long soundClock = 0;

TEST(Script, SoundsTakeTheirLengthOnTheClock) {
  const script::SoundServices services{[] { return soundClock; },
                                       [](const char *name, std::vector<unsigned char> *bytes) {
                                         if (std::string(name) != "one.wav") return false;
                                         *bytes = Wave();
                                         return true;
                                       }};
  script::SoundDevice device;
  DWORD wait = 0;
  soundClock = 0;
  // An asynchronous play returns at once with no wait, but holds the device until the clock passes
  // the wave's length.
  EXPECT_TRUE(script::PlaySoundTimed(device, services, "one.wav", SND_FILENAME | SND_ASYNC, &wait));
  EXPECT_EQ(0u, wait);
  soundClock = 999999;  // still playing: SND_NOSTOP finds the device busy
  EXPECT_FALSE(script::PlaySoundTimed(device, services, "SystemStart", SND_ALIAS | SND_NOSTOP, &wait));
  soundClock = 1000000;
  EXPECT_TRUE(script::PlaySoundTimed(device, services, "SystemStart", SND_ALIAS | SND_NOSTOP, &wait));
  // A synchronous play reports the wave's length as the wait, in milliseconds.
  EXPECT_TRUE(script::PlaySoundTimed(device, services, "one.wav", SND_FILENAME, &wait));  // synchronous
  EXPECT_EQ(1000u, wait);
  EXPECT_FALSE(script::PlaySoundTimed(device, services, "none.wav", SND_FILENAME | SND_NODEFAULT, &wait));
  EXPECT_TRUE(script::PlaySoundTimed(device, services, "none.wav", SND_FILENAME | SND_NODEFAULT | SND_ASYNC, &wait));
  // Without SND_NODEFAULT, a file that is not found falls back to the default sound.
  EXPECT_TRUE(script::PlaySoundTimed(device, services, "none.wav", SND_FILENAME, &wait));  // the default sound
  const std::vector<unsigned char> wave = Wave();
  EXPECT_TRUE(script::PlaySoundTimed(device, services, reinterpret_cast<const char *>(wave.data()),
                                     SND_MEMORY | SND_LOOP | SND_ASYNC, &wait));
  // The loop still holds the device at 50 seconds; only the null-name call below, which stops the
  // sound, lets SND_NOSTOP succeed again.
  EXPECT_EQ(0u, wait);  // a loop never waits, and plays until stopped
  soundClock = 50000000;
  EXPECT_FALSE(script::PlaySoundTimed(device, services, "SystemStart", SND_ALIAS | SND_NOSTOP, &wait));
  EXPECT_TRUE(script::PlaySoundTimed(device, services, nullptr, 0, &wait));
  EXPECT_TRUE(script::PlaySoundTimed(device, services, "SystemStart", SND_ALIAS | SND_NOSTOP, &wait));
}

}  // namespace
