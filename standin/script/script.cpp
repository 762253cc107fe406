// Scripts of timed user input: reading them, and the rules of the answers they give.
#include "script.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <sstream>

namespace script {
namespace {

struct NamedKey {
  const char *name;
  int vk;
};

// Names are matched after upper-casing and after a VK_ prefix is dropped; several keys have two
// names, such as ESC and ESCAPE.
const NamedKey kKeyNames[] = {
    {"BACK", VK_BACK},       {"BACKSPACE", VK_BACK},  {"TAB", VK_TAB},         {"RETURN", VK_RETURN},
    {"ENTER", VK_RETURN},    {"SHIFT", VK_SHIFT},     {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL},
    {"MENU", VK_MENU},       {"ALT", VK_MENU},        {"PAUSE", VK_PAUSE},     {"CAPITAL", VK_CAPITAL},
    {"ESCAPE", VK_ESCAPE},   {"ESC", VK_ESCAPE},      {"SPACE", VK_SPACE},     {"PRIOR", VK_PRIOR},
    {"PAGEUP", VK_PRIOR},    {"NEXT", VK_NEXT},       {"PAGEDOWN", VK_NEXT},   {"END", VK_END},
    {"HOME", VK_HOME},       {"LEFT", VK_LEFT},       {"UP", VK_UP},           {"RIGHT", VK_RIGHT},
    {"DOWN", VK_DOWN},       {"SNAPSHOT", VK_SNAPSHOT}, {"INSERT", VK_INSERT}, {"DELETE", VK_DELETE},
    {"MULTIPLY", VK_MULTIPLY}, {"ADD", VK_ADD},       {"SUBTRACT", VK_SUBTRACT}, {"DECIMAL", VK_DECIMAL},
    {"DIVIDE", VK_DIVIDE},
};

// Each byte goes through unsigned char so toupper gets a value in its range.
std::string Upper(std::string text) {
  for (char &c : text) c = char(toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char &c : text) c = char(tolower(static_cast<unsigned char>(c)));
  return text;
}

// Builds the events of one timed line; an empty return means success.
std::string AddLine(const VerbTable &verbs, long long frame, long long due, int line,
                    const std::vector<std::string> &w, size_t *order, Script *out) {
  // Parse has already removed the time word, so w[0] is the verb and n counts its arguments.
  const std::string &verb = w[0];
  const size_t n = w.size() - 1;
  // Each event takes the next order number across the whole script; the returned pointer holds
  // only until the next push_back.
  auto add = [&](long long when, Kind kind, int a = 0, int b = 0) {
    Event e{};
    e.due = when, e.order = (*order)++, e.line = line, e.kind = kind, e.a = a, e.b = b;
    out->events.push_back(e);
    return &out->events.back();
  };
  int a, b, c, d, e;
  if (verb == "key" || verb == "keydown" || verb == "keyup") {
    if (n < 1 || n > 2 || !ParseKey(w[1], &a)) return "expected: " + verb + " KEY";
    if (verb == "keyup") {
      add(due, Kind::KeyUp, a);
    } else {
      add(due, Kind::KeyDown, a);
      if (verb == "key") {
        // Times here are microseconds. The default hold is one frame: with a 16 ms frame, "key A"
        // at 100 ms gives KeyDown at 100000 and KeyUp at 116000.
        int hold = int(frame / 1000);
        if (n == 2 && (!ParseInt(w[2], &hold) || hold < 0)) return "expected: key KEY [HOLD-MS]";
        add(due + hold * 1000LL, Kind::KeyUp, a);
      }
    }
  } else if (verb == "move") {
    if (n != 2 || !ParseInt(w[1], &a) || !ParseInt(w[2], &b)) return "expected: move X Y";
    add(due, Kind::Move, a, b);
  } else if (verb == "down" || verb == "up" || verb == "click") {
    // With X Y, a move to that point is added at the same time, so the press lands there.
    if ((n != 1 && n != 3) || !ParseButton(w[1], &a)) return "expected: " + verb + " left|right|middle [X Y]";
    if (n == 3) {
      if (!ParseInt(w[2], &b) || !ParseInt(w[3], &c)) return "expected: " + verb + " BUTTON X Y";
      add(due, Kind::Move, b, c);
    }
    if (verb != "up") add(due, Kind::ButtonDown, a);
    // A click releases one frame after its press; up releases at the due time.
    if (verb != "down") add(due + (verb == "click" ? frame : 0), Kind::ButtonUp, a);
  } else if (verb == "drag") {
    int ms = int(frame / 1000);
    if ((n != 5 && n != 6) || !ParseButton(w[1], &a) || !ParseInt(w[2], &b) || !ParseInt(w[3], &c) ||
        !ParseInt(w[4], &d) || !ParseInt(w[5], &e) || (n == 6 && (!ParseInt(w[6], &ms) || ms < 0)))
      return "expected: drag BUTTON X0 Y0 X1 Y1 [MS]";
    add(due, Kind::Move, b, c);
    add(due, Kind::ButtonDown, a);
    // Intermediate moves come at most once per frame and never closer than 1 ms; there is always
    // at least one step.
    const long long step = std::max(frame, 1000LL);
    const int steps = std::max(1, int(ms * 1000LL / step));
    for (int i = 1; i <= steps; ++i)
      add(due + ms * 1000LL * i / steps, Kind::Move, b + (d - b) * i / steps, c + (e - c) * i / steps);
    add(due + ms * 1000LL, Kind::ButtonUp, a);
  } else if (verb == "menu") {
    if (n != 1 || !ParseInt(w[1], &a)) return "expected: menu ID";
    add(due, Kind::Menu, a);
  } else if (verb == "command") {
    // CODE defaults to 0 and is sent as the notification code in WM_COMMAND.
    b = 0;
    if ((n != 1 && n != 2) || !ParseInt(w[1], &a) || (n == 2 && !ParseInt(w[2], &b)))
      return "expected: command ID [CODE]";
    add(due, Kind::Command, a, b);
  } else if (verb == "text") {
    if (n != 2 || !ParseInt(w[1], &a)) return "expected: text ID \"TEXT\"";
    // The text is one word, usually quoted; SplitWords has already stripped its quotes.
    add(due, Kind::Text, a)->args.push_back(w[2]);
  } else if (verb == "close") {
    if (n != 0) return "expected: close";
    add(due, Kind::Close);
  } else {
    auto it = verbs.find(verb);
    if (it == verbs.end()) return "unknown verb '" + verb + "'";
    std::vector<std::string> args(w.begin() + 1, w.end());
    // A verb whose table entry tests false becomes an answer queued under the verb with its due
    // time, not an event; the others become Verb events played with the rest.
    if (!it->second) {
      out->answers[verb].push_back(Answer{due, args});
    } else {
      Event *ev = add(due, Kind::Verb);
      ev->verb = verb;
      ev->args = args;
    }
  }
  return "";
}

}  // namespace

bool ParseInt(const std::string &word, int *value) {
  // Rejected here because strtol would accept an empty string, with end already at the terminator.
  if (word.empty()) return false;
  char *end = nullptr;
  // Base 0 accepts "0x1F" as 31 and "010" as 8; any trailing character, as in "12ms", fails the
  // test below.
  long v = strtol(word.c_str(), &end, 0);
  if (*end) return false;
  *value = int(v);
  return true;
}

bool ParseKey(const std::string &word, int *vk) {
  std::string name = Upper(word);
  if (name.compare(0, 3, "VK_") == 0) name = name.substr(3);
  // The single character test comes first, so "7" is the key '7' (code 55), not code 7, and "a"
  // becomes 'A'.
  if (name.size() == 1 && isalnum(static_cast<unsigned char>(name[0]))) {
    *vk = name[0];
    return true;
  }
  for (const NamedKey &k : kKeyNames)
    if (name == k.name) {
      *vk = k.vk;
      return true;
    }
  int n;
  // Only F1 to F12; "F13" falls through to the numeric test and fails there.
  if (name.size() >= 2 && name[0] == 'F' && ParseInt(name.substr(1), &n) && n >= 1 && n <= 12) {
    *vk = VK_F1 + n - 1;
    return true;
  }
  if (name.compare(0, 6, "NUMPAD") == 0 && name.size() == 7 && isdigit(static_cast<unsigned char>(name[6]))) {
    *vk = VK_NUMPAD0 + (name[6] - '0');
    return true;
  }
  // Last resort: a number from 1 to 255, such as "0x20" for space, read from the original word.
  return ParseInt(word, vk) && *vk > 0 && *vk < 256;
}

bool ParseButton(const std::string &word, int *button) {
  static const char *const names[] = {"LEFT", "RIGHT", "MIDDLE"};
  // Case-insensitive. The index is what Deliver uses to pick the button's virtual key and
  // messages.
  for (int i = 0; i < 3; ++i)
    if (Upper(word) == names[i]) {
      *button = i;
      return true;
    }
  return false;
}

bool SplitWords(const std::string &line, std::vector<std::string> *words) {
  size_t i = 0;
  while (i < line.size()) {
    if (isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    // '#' starts a comment only at the start of a word, so "a#b" stays one word.
    if (line[i] == '#') break;
    std::string word;
    // A quoted word may hold spaces or be empty; text right after the closing quote starts a new
    // word.
    if (line[i] == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      word = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < line.size() && !isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
    }
    words->push_back(word);
  }
  return true;
}

std::string Parse(const std::string &text, const VerbTable &verbs, Script *out) {
  *out = Script{};
  std::istringstream lines(text);
  std::string line;
  std::vector<std::vector<std::string>> timed;
  std::vector<std::pair<long long, int>> times;  // due, line number
  long long previous = 0;
  long long frame = kDefaultFrame;
  // This pass reads only times and frame lines, so a frame line anywhere applies to every timed
  // line, and if there are several the last wins.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::vector<std::string> w;
    if (!SplitWords(line, &w)) return "line " + std::to_string(number) + ": unclosed quote";
    if (w.empty()) continue;
    if (w[0] == "frame") {
      int ms;
      if (w.size() != 2 || !ParseInt(w[1], &ms) || ms <= 0)
        return "line " + std::to_string(number) + ": expected: frame MS";
      frame = ms * 1000LL;
      continue;
    }
    // "+N" is relative to the previous timed line and a plain N is absolute: "100" then "+50"
    // gives 150 ms, and a later "20" goes back to 20 ms and sorts earlier.
    const bool relative = w[0][0] == '+';
    int ms;
    if (!ParseInt(relative ? w[0].substr(1) : w[0], &ms) || ms < 0 || w.size() < 2)
      return "line " + std::to_string(number) + ": expected: TIME VERB ... (or frame MS)";
    previous = (relative ? previous : 0) + ms * 1000LL;
    w.erase(w.begin());
    timed.push_back(w);
    times.emplace_back(previous, number);
  }
  Script script;
  script.frame = frame;
  size_t order = 0;
  for (size_t i = 0; i < timed.size(); ++i) {
    // Events are built only after all lines are read; the first error returns with its line
    // number.
    std::string problem = AddLine(verbs, frame, times[i].first, times[i].second, timed[i], &order, &script);
    if (!problem.empty()) return "line " + std::to_string(times[i].second) + ": " + problem;
  }
  // A stable sort by due keeps events with equal times in the order they were added, so a click's
  // move stays before its press.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const Event &x, const Event &y) { return x.due < y.due; });
  *out = std::move(script);
  return "";
}

int CharOfKey(unsigned vk, bool shift) {
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  struct Oem {
    unsigned vk;
    char plain, shifted;
  };
  static const Oem kOem[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
                             {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                             {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},    {VK_OEM_5, '\\', '|'},
                             {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};
  // Letters come out lower case unless shifted: 'A' unshifted gives 'a'.
  if (vk >= 'A' && vk <= 'Z') return shift ? int(vk) : int(vk) + ('a' - 'A');
  // The table is indexed by digit, so Shift+2 gives '@'.
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : int(vk);
  // Numpad digits ignore shift.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return int('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return '\t';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  for (const Oem &o : kOem)
    if (o.vk == vk) return shift ? o.shifted : o.plain;
  // 0 means the key makes no character.
  return 0;
}

int CharOfKeyPress(unsigned vk, bool shift, bool control) {
  // Ctrl with a letter gives a control code, so Ctrl+C is 3; with other keys Ctrl is ignored.
  return control && vk >= 'A' && vk <= 'Z' ? int(vk - 'A' + 1) : CharOfKey(vk, shift);
}

// The names map in order onto IDOK through IDNO (1 to 7), so "yes" gives IDYES. Any other word
// goes to atoi, which gives 0 for a non-number; a wrong argument count also gives 0.
int MessageBoxAnswer(const std::vector<std::string> &args) {
  static const char *const names[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  if (args.size() != 1) return 0;
  for (int i = 0; i < 7; ++i)
    if (Lower(args[0]) == names[i]) return IDOK + i;
  return atoi(args[0].c_str());
}

bool ParseDialogActions(const char *text, std::vector<DialogAction> *out) {
  std::string all = text ? text : "";
  size_t start = 0;
  // The <= test visits a final empty part, such as the one after a trailing ';', which is then
  // skipped. Null text parses as empty and returns true with no actions.
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string part = all.substr(start, end - start);
    start = end + 1;
    char verb[16] = "";
    int id = 0, used = 0;
    // %n records where the verb and the spaces after it end; the verb is capped at 15 characters.
    const int n = sscanf(part.c_str(), " %15s %n", verb, &used);
    if (n < 1) continue;  // empty part
    DialogAction a{};
    const char *rest = part.c_str() + used;
    int consumed = 0;
    if (!strcmp(verb, "close")) {
      a.kind = DialogAction::Close;
    } else if (sscanf(rest, "%d%n", &id, &consumed) == 1) {
      a.control = id;
      rest += consumed;
      if (!strcmp(verb, "click")) {
        a.kind = DialogAction::Click;
      } else if (!strcmp(verb, "select")) {
        a.kind = DialogAction::Select;
        // select needs an index after the control id, as in "select 5 2".
        if (sscanf(rest, "%d", &a.index) != 1) return false;
      } else if (!strcmp(verb, "type")) {
        a.kind = DialogAction::Type;
        // One separating space is dropped and trailing whitespace is trimmed, so "type 12  hi "
        // yields " hi".
        if (*rest == ' ') ++rest;
        a.text = rest;
        while (!a.text.empty() && isspace(static_cast<unsigned char>(a.text.back()))) a.text.pop_back();
      } else {
        return false;
      }
    } else {
      // Any bad part returns false, and actions from earlier parts stay in out.
      return false;
    }
    out->push_back(a);
  }
  return true;
}

DWORD FillFileAnswer(OPENFILENAMEA *ofn, const std::string &answer) {
  std::string path = answer;
  size_t slash = path.find_last_of("\\/");
  size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  // A path that ends in a slash has no file name.
  if (nameAt == path.size()) return FNERR_INVALIDFILENAME;
  size_t dot = path.find('.', nameAt);
  // The default extension is appended only when the name part has no dot, and at most 3 characters
  // of it: "C:\dir\report" with "txt" becomes "C:\dir\report.txt".
  if (dot == std::string::npos && ofn->lpstrDefExt && *ofn->lpstrDefExt) {
    path += '.';
    path.append(ofn->lpstrDefExt, strnlen(ofn->lpstrDefExt, 3));
  }
  // When the buffer is too small, the needed length, terminator included, goes into its first two
  // bytes, provided the buffer holds at least two.
  if (path.size() + 1 > ofn->nMaxFile) {
    if (ofn->nMaxFile >= 2) {
      WORD needed = static_cast<WORD>(path.size() + 1);
      memcpy(ofn->lpstrFile, &needed, sizeof needed);
    }
    return FNERR_BUFFERTOOSMALL;
  }
  std::string name = path.substr(nameAt);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    // The title buffer is checked before lpstrFile is written, so a short title buffer leaves the
    // file buffer unchanged.
    if (name.size() + 1 > ofn->nMaxFileTitle) return FNERR_BUFFERTOOSMALL;
    memcpy(ofn->lpstrFileTitle, name.c_str(), name.size() + 1);
  }
  memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  // For "C:\dir\report.txt" the offset is 7 and the extension is 14. With no default extension, a
  // dot only in a directory, as in "a.b\c", gives extension 0.
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  size_t extension = path.rfind('.');
  ofn->nFileExtension = extension == std::string::npos || extension < nameAt ? 0 : static_cast<WORD>(extension + 1);
  return 0;
}

}  // namespace script
