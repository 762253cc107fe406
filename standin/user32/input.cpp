// Scripted input and the keyboard and mouse state. A script of timed events (kInputScriptVariable
// names its file) runs on the virtual clock: each event, when its time has come and the program's
// queue holds nothing posted, becomes the messages a user's action makes (key and mouse messages
// to the focus, capture or pointed-at window, WM_COMMAND from a menu or dialog control, the close
// command). GetKeyState, GetAsyncKeyState and GetCursorPos report the state the events left.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "standin/control.h"
#include "../script/deliver.h"
#include "../script/script.h"
#include "user32_internal.h"

namespace standin {
namespace {

using script::Answer;
using script::Event;
using script::Kind;

struct Verb {
  ScriptVerbFn deliver;  // null: an answer
};

struct Input {
  std::mutex lock;
  bool tried = false;  // the environment was looked at
  bool loaded = false;
  std::deque<Event> events;                           // by time
  std::map<std::string, std::deque<Answer>> answers;  // by verb, in script order
  long long frame = script::kDefaultFrame;
  BYTE keys[256] = {};     // 0x80 down, 0x01 toggled
  bool pressed[256] = {};  // pressed since the last GetAsyncKeyState
  POINT cursor{0, 0};
  HWND capture = nullptr;
};

Input &TheInput() {
  static auto *input = new Input;
  return *input;
}

// The verbs of other components; "picture" is always there (a program need not call into the
// pictures' file for its scripts to take pictures).
std::map<std::string, Verb> &Verbs() {
  static auto *verbs = new std::map<std::string, Verb>{{"picture", Verb{PictureVerb}}};
  return *verbs;
}

using Guard = std::lock_guard<std::mutex>;

void ClearScript(Input &in) {
  in.loaded = false;
  in.events.clear();
  in.answers.clear();
  in.frame = script::kDefaultFrame;
  memset(in.keys, 0, sizeof in.keys);
  memset(in.pressed, 0, sizeof in.pressed);
  in.cursor = POINT{0, 0};
  in.capture = nullptr;
}

void ResetInput() {
  Input &in = TheInput();
  Guard guard(in.lock);
  in.tried = true;
  ClearScript(in);
}

ResetRegistrar resetInput(ResetInput);

// Replaces the script with `text`; an empty return means success, else "line N: problem".
std::string Load(Input &in, const std::string &text) {
  ClearScript(in);
  script::VerbTable verbs;
  for (const auto &verb : Verbs()) verbs[verb.first] = verb.second.deliver != nullptr;
  script::Script parsed;
  std::string problem = script::Parse(text, verbs, &parsed);
  if (!problem.empty()) return problem;
  in.frame = parsed.frame;
  in.events.assign(parsed.events.begin(), parsed.events.end());
  in.answers = std::move(parsed.answers);
  in.loaded = true;
  return "";
}

// The script the environment names, once; a script that cannot be read ends the program.
Input &Ready() {
  Input &in = TheInput();
  Guard guard(in.lock);
  if (in.tried) return in;
  in.tried = true;
  const char *path = getenv(kInputScriptVariable);
  if (!path || !*path) return in;
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::string problem = file ? Load(in, text.str()) : "cannot be read";
  if (!problem.empty()) {
    fprintf(stderr, "%s %s: %s\n", kInputScriptVariable, path, problem.c_str());
    exit(2);
  }
  return in;
}

bool Down(const Input &in, int vk) { return in.keys[vk & 0xFF] & 0x80; }

WPARAM MouseKeys(const Input &in) {
  return (Down(in, VK_LBUTTON) ? MK_LBUTTON : 0) | (Down(in, VK_RBUTTON) ? MK_RBUTTON : 0) |
         (Down(in, VK_MBUTTON) ? MK_MBUTTON : 0) | (Down(in, VK_SHIFT) ? MK_SHIFT : 0) |
         (Down(in, VK_CONTROL) ? MK_CONTROL : 0);
}

void SetKey(Input &in, int vk, bool down) {
  BYTE &key = in.keys[vk & 0xFF];
  if (down && !(key & 0x80)) {
    key ^= 0x01;
    in.pressed[vk & 0xFF] = true;
  }
  key = BYTE(down ? key | 0x80 : key & ~0x80);
}

// The window under the cursor, or the capture window, with the cursor in its client coordinates.
HWND MouseTarget(POINT cursor, HWND capture, POINT *local) {
  if (capture && IsWindow(capture)) {
    *local = cursor;
    ScreenToClient(capture, local);
    return capture;
  }
  HWND top = InputWindow();
  if (!top) return nullptr;
  POINT client = cursor;
  ScreenToClient(top, &client);
  return WindowAtPoint(top, client, local);
}

// The windows' lock is taken only after the input's lock is released: posting takes them the
// other way round.
void PostMouse(UINT msg) {
  Input &in = TheInput();
  POINT cursor, local;
  WPARAM keys;
  HWND capture;
  {
    Guard guard(in.lock);
    keys = MouseKeys(in);
    cursor = in.cursor;
    capture = in.capture;
  }
  HWND target = MouseTarget(cursor, capture, &local);
  if (target) PostMessageA(target, msg, keys, MAKELPARAM(local.x, local.y));
}

void Warn(const Event &e, const char *problem) {
  fprintf(stderr, "%s: line %d: %s\n", kInputScriptVariable, e.line, problem);
}

// The stand-in's side of delivering an event (script::Deliver).
struct DeliverHost {
  Input &in;
  void SetKey(int vk, bool down, bool *was, bool *alt, bool *control) {
    Guard guard(in.lock);
    *was = Down(in, vk);
    standin::SetKey(in, vk, down);
    *alt = Down(in, VK_MENU);
    *control = Down(in, VK_CONTROL);
  }
  void SetCursor(POINT screen) {
    Guard guard(in.lock);
    in.cursor = screen;
  }
  void PostMouse(UINT msg) { standin::PostMouse(msg); }
  bool Within(HWND window, HWND focus) { return IsSelfOrDescendant(window, focus); }
  HWND Child(HWND window, int id) { return ChildWithId(window, id); }
  void Warn(const Event &e, const char *problem) { standin::Warn(e, problem); }
  void Verb(HWND window, const Event &e) {
    auto verb = Verbs().find(e.verb);
    if (verb != Verbs().end() && verb->second.deliver) verb->second.deliver(window, e.args);
  }
};

void Deliver(const Event &e) {
  DeliverHost host{TheInput()};
  script::Deliver(host, e, InputWindow());
}

}  // namespace

bool DeliverDueInput() {
  Input &in = Ready();
  Event event;
  {
    Guard guard(in.lock);
    if (in.events.empty() || in.events.front().due > ClockMicroseconds()) return false;
    event = in.events.front();
    in.events.pop_front();
  }
  Deliver(event);
  return true;
}

long long NextInputTime() {
  Input &in = Ready();
  Guard guard(in.lock);
  return in.events.empty() ? -1 : in.events.front().due;
}

bool InputScriptLoaded() {
  Input &in = Ready();
  Guard guard(in.lock);
  return in.loaded;
}

long long FrameMicroseconds() {
  Input &in = Ready();
  Guard guard(in.lock);
  return in.frame;
}

POINT CursorPosition() {
  Input &in = TheInput();
  Guard guard(in.lock);
  return in.cursor;
}

void AddScriptVerb(const char *verb, ScriptVerbFn deliver) { Verbs()[verb] = Verb{deliver}; }

bool TakeScriptAnswer(const char *verb, std::vector<std::string> *args) {
  Input &in = Ready();
  long long due;
  {
    Guard guard(in.lock);
    auto it = in.answers.find(verb);
    if (it == in.answers.end() || it->second.empty()) return false;
    due = it->second.front().due;
    *args = it->second.front().args;
    it->second.pop_front();
  }
  AdvanceClockTo(due);
  return true;
}

HWND MouseCapture() {
  Input &in = TheInput();
  Guard guard(in.lock);
  return in.capture;
}

void SetMouseCapture(HWND hwnd) {
  Input &in = TheInput();
  Guard guard(in.lock);
  in.capture = hwnd;
}

}  // namespace standin

using namespace standin;

extern "C" {

// A key press that makes a character posts WM_CHAR (WM_SYSCHAR with Alt), by the key state now;
// with Ctrl, letters make the control codes 1-26.
BOOL WINAPI TranslateMessage(const MSG *lpMsg) {
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  const UINT vk = UINT(lpMsg->wParam);
  const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  int ch = script::CharOfKeyPress(vk, shift, control);
  if (!ch) return FALSE;
  PostMessageA(lpMsg->hwnd, lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, WPARAM(ch), lpMsg->lParam);
  return TRUE;
}

SHORT WINAPI GetKeyState(int nVirtKey) {
  Input &in = TheInput();
  Guard guard(in.lock);
  const BYTE key = in.keys[nVirtKey & 0xFF];
  return SHORT((key & 0x80 ? 0x8000 : 0) | (key & 0x01));
}

BOOL WINAPI GetKeyboardState(PBYTE lpKeyState) {
  if (!lpKeyState) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Input &in = TheInput();
  Guard guard(in.lock);
  for (int vk = 0; vk < 256; ++vk) lpKeyState[vk] = BYTE(in.keys[vk] & 0x81);
  return TRUE;
}

// The low bit: pressed since the last call.
SHORT WINAPI GetAsyncKeyState(int vKey) {
  Input &in = TheInput();
  Guard guard(in.lock);
  const int vk = vKey & 0xFF;
  SHORT state = SHORT((in.keys[vk] & 0x80 ? 0x8000 : 0) | (in.pressed[vk] ? 1 : 0));
  in.pressed[vk] = false;
  return state;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpPoint = CursorPosition();
  return TRUE;
}

// Clamped to the screen; a move makes a WM_MOUSEMOVE as the pointer's motion would.
BOOL WINAPI SetCursorPos(int X, int Y) {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  POINT to{std::min(std::max(X, 0), width - 1), std::min(std::max(Y, 0), height - 1)};
  Input &in = TheInput();
  {
    Guard guard(in.lock);
    if (in.cursor.x == to.x && in.cursor.y == to.y) return TRUE;
    in.cursor = to;
  }
  PostMouse(WM_MOUSEMOVE);
  return TRUE;
}

const char *StandinLoadInputScript(const char *text) {
  static std::string problem;
  Input &in = TheInput();
  {
    Guard guard(in.lock);
    in.tried = true;
    problem = Load(in, text ? text : "");
  }
  if (!problem.empty()) return problem.c_str();
  StartVirtualClock();
  return nullptr;
}

}  // extern "C"
