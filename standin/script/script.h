// Scripts of timed user input, as the host's stand-in and the Windows input player both read
// them: the words, verbs, keys, times and the event list of a script, the answers it gives to
// modal calls (message boxes, file dialogs, dialog actions) and the rules those answers follow.
// Nothing here touches windows or queues: each side delivers the events itself.
#ifndef STANDIN_SCRIPT_SCRIPT_H
#define STANDIN_SCRIPT_SCRIPT_H

#include <windows.h>
#include <commdlg.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace script {

constexpr long long kDefaultFrame = 10000;  // microseconds

enum class Kind { KeyDown, KeyUp, Move, ButtonDown, ButtonUp, Menu, Command, Text, Close, Verb };

struct Event {
  long long due = 0;  // clock time, microseconds
  size_t order = 0;   // script order among events of the same time
  int line = 0;
  Kind kind = Kind::Close;
  int a = 0, b = 0;  // key: a = virtual key; move: x, y; button: a = 0 left, 1 right, 2 middle;
                     // menu, command, text: a = id; command: b = notification code
  std::string verb;               // Kind::Verb: the verb
  std::vector<std::string> args;  // text: the text; verbs: the words after the verb
};

struct Answer {
  long long due;
  std::vector<std::string> args;
};

struct Script {
  long long frame = kDefaultFrame;                    // virtual time a frame costs, microseconds
  std::vector<Event> events;                          // by time, then script order
  std::map<std::string, std::deque<Answer>> answers;  // by verb, in script order
};

// The verbs beyond the built-in ones: true for a verb delivered at its time, false for an answer
// that a modal call takes.
using VerbTable = std::map<std::string, bool>;

// Reads a whole script; an empty return means success, else "line N: problem" (and `out` is
// left empty).
std::string Parse(const std::string &text, const VerbTable &verbs, Script *out);

// Words of a line: blanks separate them, double quotes keep blanks inside one, # starts a
// comment. False on an unclosed quote.
bool SplitWords(const std::string &line, std::vector<std::string> *words);
bool ParseInt(const std::string &word, int *value);
// A key: a letter or digit, a name (with or without "VK_"), F1-F12, NUMPAD0-9, or a number.
bool ParseKey(const std::string &word, int *vk);
// left, right, middle: 0, 1, 2.
bool ParseButton(const std::string &word, int *button);

// The character a key makes on a US keyboard with the given shift state; 0 for none.
int CharOfKey(unsigned vk, bool shift);
// The character TranslateMessage makes of a key press with the given modifiers; 0 for none.
int CharOfKeyPress(unsigned vk, bool shift, bool control);

// A message box answer (ok, cancel, abort, retry, ignore, yes, no, or a number); 0 for none.
int MessageBoxAnswer(const std::vector<std::string> &args);

// Actions on a dialog's controls: "click ID; type ID TEXT; select ID INDEX; close".
struct DialogAction {
  enum Kind { Click, Type, Select, Close } kind = Click;
  int control = 0;
  int index = 0;
  std::string text;
};
// False on a malformed action.
bool ParseDialogActions(const char *text, std::vector<DialogAction> *out);

// Fills a file dialog's structure with the answer `path` as a user's choice (the default
// extension added to a name without one); 0, or the dialog's error code.
DWORD FillFileAnswer(OPENFILENAMEA *ofn, const std::string &path);

// Sounds play nothing but take their length on the program's clock. The device's state and the
// procedures of one side.
struct SoundDevice {
  long long end = 0;  // program clock, microseconds
  bool loop = false;
};
struct SoundServices {
  long long (*now)();                                              // the clock, microseconds
  bool (*readFile)(const char *name, std::vector<unsigned char> *bytes);  // at most 64 MiB
};
// PlaySound's result: the sound found as the platform finds it (a .wav file, a wave in memory, a
// system alias; else the default sound; with SND_NODEFAULT nothing plays, which fails a
// synchronous call only); SND_NOSTOP fails while one plays.
// A synchronous sound's caller then sleeps *waitMs milliseconds (0: none).
BOOL PlaySoundTimed(SoundDevice &device, const SoundServices &services, LPCSTR sound, DWORD flags, DWORD *waitMs);
// sndPlaySound's flags as PlaySound's.
DWORD SndPlaySoundFlags(UINT flags);
// The length in microseconds of a RIFF WAVE image of at most `size` bytes; false when it is not one.
bool WaveLength(const unsigned char *wave, size_t size, long long *microseconds);

}  // namespace script

#endif  // STANDIN_SCRIPT_SCRIPT_H
