// winplay.dll: scripted user input for a Windows program, on a virtual clock, as the host's
// stand-in gives it. The launcher loads this library into the program before its code runs;
// the library then points the program's own imports (the main executable's import address
// table: neither the system's nor the other libraries' calls) of the clock, the queue, the
// timers, the key and pointer state and the modal calls at its procedures:
// - the clock (GetTickCount, QueryPerformanceCounter, timeGetTime) starts at 0 and moves only
//   when the program waits for a message (to the next timer or event), idles (a PeekMessage that
//   finds nothing costs a frame), takes a WM_PAINT (a frame) or sleeps; more than 1000 reads
//   without a look at the queue move it a millisecond each;
// - a queue gives, in order: posted messages, the script's next due event (one at a time, when
//   no posted message is waiting), WM_QUIT, WM_PAINT, the virtual timers' WM_TIMER; input from
//   the display is dropped;
// - when the script has nothing left and the program waits, the thread gets WM_QUIT (code 3);
// - message boxes and file dialogs take the script's answers; modal dialogs run as modeless
//   ones in a loop of the player's, so that the clock and the "dialog" verb work inside them.
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deliver.h"
#include "script.h"

namespace {

constexpr const char kScriptVariable[] = "STANDIN_INPUT";
constexpr long long kCounterFrequency = 10000000;  // 100 ns ticks
// A program that reads the clock this often with no look at its queue is waiting for time to
// pass: each further read moves the clock on by a millisecond.
constexpr int kBusyReads = 1000;
constexpr size_t kMaxSoundFileBytes = 64u << 20;
// Filters of the real queue: posted messages (without the system's own timers), sent ones, paint.
constexpr UINT kPostedOnly = ((QS_POSTMESSAGE | QS_HOTKEY) << 16) | PM_QS_SENDMESSAGE;
constexpr UINT kPaintOnly = PM_QS_PAINT;

struct Timer {
  HWND hwnd;  // null for a thread timer
  UINT_PTR id;
  long long period, due;  // microseconds
  TIMERPROC proc;
  DWORD thread;
};

struct DialogRecord {
  HWND hwnd;
  int templateId;
  unsigned serial;
  bool modal, ended;
  INT_PTR result;
};

struct Player {
  CRITICAL_SECTION lock;
  bool active = false;
  script::Script script;
  size_t next = 0;  // the first event still to come
  long long now = 0;
  int reads = 0;
  BYTE keys[256] = {};     // 0x80 down, 0x01 toggled
  bool pressed[256] = {};  // pressed since the last GetAsyncKeyState
  POINT cursor{0, 0};
  std::vector<Timer> timers;
  UINT_PTR nextThreadTimer = 0x7F00;
  std::vector<DialogRecord> dialogs;
  unsigned serial = 0;
  DWORD fileError = 0;
  script::SoundDevice sound;
};

Player &ThePlayer() {
  static Player *player = new Player;
  return *player;
}

struct Locked {
  Locked() { EnterCriticalSection(&ThePlayer().lock); }
  ~Locked() { LeaveCriticalSection(&ThePlayer().lock); }
};

// The system's procedures, for the player's own use.
struct Real {
  BOOL(WINAPI *PeekMessageA)(LPMSG, HWND, UINT, UINT, UINT);
  BOOL(WINAPI *PeekMessageW)(LPMSG, HWND, UINT, UINT, UINT);
  BOOL(WINAPI *EndDialog)(HWND, INT_PTR);
  HWND(WINAPI *CreateDialogParamA)(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM);
  HWND(WINAPI *CreateDialogIndirectParamA)(HINSTANCE, LPCDLGTEMPLATEA, HWND, DLGPROC, LPARAM);
  LRESULT(WINAPI *DispatchMessageA)(const MSG *);
  LRESULT(WINAPI *DispatchMessageW)(const MSG *);
  void(WINAPI *Sleep)(DWORD);
  DWORD(WINAPI *SleepEx)(DWORD, BOOL);
} real;

void Print(const char *format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  DWORD written;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, DWORD(std::min<size_t>(size_t(n), sizeof text - 1)), &written,
            nullptr);
}

// WINPLAY_TRACE set: what the player does, on stderr.
bool Tracing() {
  static const bool tracing = GetEnvironmentVariableA("WINPLAY_TRACE", nullptr, 0) != 0;
  return tracing;
}

// ---------------------------------------------------------------------------------------------
// The clock.

long long ClockNow() {
  Locked guard;
  return ThePlayer().now;
}

long long ProgramClockRead() {
  Locked guard;
  Player &p = ThePlayer();
  if (++p.reads > kBusyReads) p.now += 1000;
  return p.now;
}

void AdvanceClock(long long microseconds) {
  Locked guard;
  if (microseconds <= 0) return;
  ThePlayer().now += microseconds;
  ThePlayer().reads = 0;
}

void AdvanceClockTo(long long when) {
  Locked guard;
  if (when <= ThePlayer().now) return;
  ThePlayer().now = when;
  ThePlayer().reads = 0;
}

void NoteQueueLook() {
  Locked guard;
  ThePlayer().reads = 0;
}

long long Frame() { return ThePlayer().script.frame; }

DWORD WINAPI MyGetTickCount() { return DWORD(ProgramClockRead() / 1000); }
DWORD WINAPI MyTimeGetTime() { return DWORD(ProgramClockRead() / 1000); }

BOOL WINAPI MyQueryPerformanceCounter(LARGE_INTEGER *count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  count->QuadPart = ProgramClockRead() * (kCounterFrequency / 1000000);
  return TRUE;
}

BOOL WINAPI MyQueryPerformanceFrequency(LARGE_INTEGER *frequency) {
  if (!frequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  frequency->QuadPart = kCounterFrequency;
  return TRUE;
}

// The time passes at once.
void WINAPI MySleep(DWORD ms) {
  if (ms == 0 || ms == INFINITE) return real.Sleep(ms);
  AdvanceClock(ms * 1000LL);
  real.Sleep(0);
}

DWORD WINAPI MySleepEx(DWORD ms, BOOL alertable) {
  if (ms == 0 || ms == INFINITE) return real.SleepEx(ms, alertable);
  AdvanceClock(ms * 1000LL);
  return real.SleepEx(0, alertable);
}

// ---------------------------------------------------------------------------------------------
// Sounds: none is played, each takes its length on the clock.

bool ReadSoundFile(const char *name, std::vector<unsigned char> *bytes) {
  HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE && size <= kMaxSoundFileBytes;
  if (ok) {
    bytes->resize(size);
    DWORD read = 0;
    ok = ReadFile(file, bytes->data(), size, &read, nullptr) && read == size;
  }
  CloseHandle(file);
  return ok;
}

const script::SoundServices kSoundServices{ClockNow, ReadSoundFile};

BOOL PlayTimed(LPCSTR sound, DWORD flags) {
  DWORD wait = 0;
  BOOL played;
  {
    Locked guard;
    played = script::PlaySoundTimed(ThePlayer().sound, kSoundServices, sound, flags, &wait);
  }
  if (wait) MySleep(wait);
  return played;
}

BOOL WINAPI MyPlaySoundA(LPCSTR sound, HMODULE, DWORD flags) { return PlayTimed(sound, flags); }
BOOL WINAPI MySndPlaySoundA(LPCSTR sound, UINT flags) { return PlayTimed(sound, script::SndPlaySoundFlags(flags)); }

// ---------------------------------------------------------------------------------------------
// Keys and the pointer.

bool Down(const Player &p, int vk) { return p.keys[vk & 0xFF] & 0x80; }

WPARAM MouseKeys(const Player &p) {
  return (Down(p, VK_LBUTTON) ? MK_LBUTTON : 0) | (Down(p, VK_RBUTTON) ? MK_RBUTTON : 0) |
         (Down(p, VK_MBUTTON) ? MK_MBUTTON : 0) | (Down(p, VK_SHIFT) ? MK_SHIFT : 0) |
         (Down(p, VK_CONTROL) ? MK_CONTROL : 0);
}

void SetKey(Player &p, int vk, bool down) {
  BYTE &key = p.keys[vk & 0xFF];
  if (down && !(key & 0x80)) {
    key ^= 0x01;
    p.pressed[vk & 0xFF] = true;
  }
  key = BYTE(down ? key | 0x80 : key & ~0x80);
}

SHORT WINAPI MyGetKeyState(int vk) {
  Locked guard;
  const BYTE key = ThePlayer().keys[vk & 0xFF];
  return SHORT((key & 0x80 ? 0x8000 : 0) | (key & 0x01));
}

SHORT WINAPI MyGetAsyncKeyState(int vk) {
  Locked guard;
  Player &p = ThePlayer();
  const int k = vk & 0xFF;
  SHORT state = SHORT((p.keys[k] & 0x80 ? 0x8000 : 0) | (p.pressed[k] ? 1 : 0));
  p.pressed[k] = false;
  return state;
}

BOOL WINAPI MyGetKeyboardState(PBYTE state) {
  if (!state) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Locked guard;
  for (int vk = 0; vk < 256; ++vk) state[vk] = BYTE(ThePlayer().keys[vk] & 0x81);
  return TRUE;
}

BOOL WINAPI MyGetCursorPos(LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Locked guard;
  *point = ThePlayer().cursor;
  return TRUE;
}

POINT Cursor() {
  Locked guard;
  return ThePlayer().cursor;
}

// The window input goes to: the thread's active window, else its topmost visible top-level window.
BOOL CALLBACK FirstVisible(HWND hwnd, LPARAM found) {
  if (!IsWindowVisible(hwnd) || (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) return TRUE;
  *reinterpret_cast<HWND *>(found) = hwnd;
  return FALSE;
}

HWND InputWindow() {
  if (HWND active = GetActiveWindow()) return active;
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FirstVisible, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The deepest visible window under the screen point within the client area of `top`, with the
// point in its client coordinates; null outside every client area.
HWND WindowAtPoint(HWND top, POINT screen, POINT *local) {
  HWND at = top;
  for (;;) {
    POINT p = screen;
    ScreenToClient(at, &p);
    RECT client;
    GetClientRect(at, &client);
    if (!PtInRect(&client, p)) return nullptr;
    HWND child = ChildWindowFromPointEx(at, p, CWP_SKIPINVISIBLE);
    if (!child || child == at) {
      *local = p;
      return at;
    }
    at = child;
  }
}

HWND MouseTarget(POINT cursor, POINT *local) {
  if (HWND capture = GetCapture()) {
    *local = cursor;
    ScreenToClient(capture, local);
    return capture;
  }
  HWND top = InputWindow();
  return top ? WindowAtPoint(top, cursor, local) : nullptr;
}

void PostMouse(UINT msg) {
  WPARAM keys;
  POINT cursor, local;
  {
    Locked guard;
    keys = MouseKeys(ThePlayer());
    cursor = ThePlayer().cursor;
  }
  HWND target = MouseTarget(cursor, &local);
  if (Tracing()) {
    char title[64] = "";
    if (target) GetWindowTextA(target, title, sizeof title);
    Print("winplay: mouse %04x at %ld,%ld to %p \"%s\" at %ld,%ld\n", msg, cursor.x, cursor.y, (void *)target, title,
          local.x, local.y);
  }
  if (target) PostMessageA(target, msg, keys, MAKELPARAM(local.x, local.y));
}

// Clamped to the screen; a move makes a WM_MOUSEMOVE as the pointer's motion would.
BOOL WINAPI MySetCursorPos(int x, int y) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  POINT to{std::min(std::max(x, 0), width - 1), std::min(std::max(y, 0), height - 1)};
  {
    Locked guard;
    Player &p = ThePlayer();
    if (p.cursor.x == to.x && p.cursor.y == to.y) return TRUE;
    p.cursor = to;
  }
  PostMouse(WM_MOUSEMOVE);
  return TRUE;
}

// A key press that makes a character posts WM_CHAR (WM_SYSCHAR with Alt), by the script's keys.
BOOL WINAPI MyTranslateMessage(const MSG *msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const bool control = MyGetKeyState(VK_CONTROL) < 0, shift = MyGetKeyState(VK_SHIFT) < 0;
  int ch = script::CharOfKeyPress(UINT(msg->wParam), shift, control);
  if (!ch) return FALSE;
  PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, WPARAM(ch), msg->lParam);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Answers of modal calls.

// Takes the script's first unused answer of `verb`; the clock moves on to its time.
bool TakeAnswer(const char *verb, std::vector<std::string> *args) {
  long long due;
  {
    Locked guard;
    auto it = ThePlayer().script.answers.find(verb);
    if (it == ThePlayer().script.answers.end() || it->second.empty()) return false;
    due = it->second.front().due;
    *args = it->second.front().args;
    it->second.pop_front();
  }
  AdvanceClockTo(due);
  return true;
}

// Never shown: the script answers, else the box is answered IDOK.
int WINAPI MyMessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
  std::vector<std::string> answer;
  int scripted = TakeAnswer("msgbox", &answer) ? script::MessageBoxAnswer(answer) : 0;
  if (!answer.empty() && !scripted) Print("%s: msgbox: no such answer\n", kScriptVariable);
  if (answer.empty())
    Print("%s: message box \"%s\": %s (answered OK)\n", kScriptVariable, caption ? caption : "Error", text ? text : "");
  return scripted ? scripted : IDOK;
}

BOOL FileFail(DWORD error) {
  Locked guard;
  ThePlayer().fileError = error;
  return FALSE;
}

BOOL FileDialog(LPOPENFILENAMEA ofn) {
  std::vector<std::string> answer;
  const bool scripted = TakeAnswer("file", &answer) && answer.size() == 1;
  if (!ofn) return FileFail(CDERR_INITIALIZATION);
  if (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A)
    return FileFail(CDERR_STRUCTSIZE);
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) return FileFail(CDERR_INITIALIZATION);
  if (!scripted || answer[0] == "cancel") return FileFail(0);
  if (DWORD error = script::FillFileAnswer(ofn, answer[0])) return FileFail(error);
  FileFail(0);
  return TRUE;
}

BOOL WINAPI MyGetOpenFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn); }
BOOL WINAPI MyGetSaveFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn); }

DWORD WINAPI MyCommDlgExtendedError() {
  Locked guard;
  return ThePlayer().fileError;
}

// ---------------------------------------------------------------------------------------------
// Dialogs.

DialogRecord *FindDialog(HWND hwnd) {
  for (DialogRecord &d : ThePlayer().dialogs)
    if (d.hwnd == hwnd) return &d;
  return nullptr;
}

void NoteDialog(HWND hwnd, LPCSTR name, bool modal) {
  if (!hwnd) return;
  Locked guard;
  Player &p = ThePlayer();
  auto &all = p.dialogs;
  all.erase(std::remove_if(all.begin(), all.end(), [](const DialogRecord &d) { return !IsWindow(d.hwnd); }),
            all.end());
  const int id = name && IS_INTRESOURCE(name) ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) : 0;
  all.push_back(DialogRecord{hwnd, id, ++p.serial, modal, false, 0});
}

// A dialog made without WS_VISIBLE takes the activation when its manager focuses its first
// control: the window that was active gets it back, so that a dialog the program then shows
// without activation (SW_SHOWNA) leaves the input with that window, as it does on the host.
void KeepActivation(HWND before, HWND dialog) {
  if (Tracing())
    Print("winplay: dialog %p made; active before %p, now %p; visible %d\n", (void *)dialog, (void *)before,
          (void *)GetActiveWindow(), dialog ? IsWindowVisible(dialog) : 0);
  if (dialog && before && before != dialog && IsWindow(before) && !IsWindowVisible(dialog) &&
      GetActiveWindow() == dialog)
    SetActiveWindow(before);
}

HWND WINAPI MyCreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  HWND before = GetActiveWindow();
  HWND hwnd = real.CreateDialogParamA(instance, name, owner, proc, param);
  KeepActivation(before, hwnd);
  NoteDialog(hwnd, name, false);
  return hwnd;
}

HWND WINAPI MyCreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA t, HWND owner, DLGPROC proc,
                                         LPARAM param) {
  HWND before = GetActiveWindow();
  HWND hwnd = real.CreateDialogIndirectParamA(instance, t, owner, proc, param);
  KeepActivation(before, hwnd);
  NoteDialog(hwnd, nullptr, false);
  return hwnd;
}

BOOL WINAPI MyGetMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max);

// A modal dialog as a modeless one, with the owner disabled, until EndDialog.
INT_PTR RunModal(HWND hwnd, HWND owner, bool ownerWasEnabled) {
  {
    Locked guard;
    if (DialogRecord *d = FindDialog(hwnd)) d->modal = true;
  }
  INT_PTR result = -1;
  if (hwnd) {
    ShowWindow(hwnd, SW_SHOW);
    for (;;) {
      {
        Locked guard;
        DialogRecord *d = FindDialog(hwnd);
        if (!d || d->ended || !IsWindow(hwnd)) {
          if (d && d->ended) result = d->result;
          break;
        }
      }
      MSG msg;
      const BOOL got = MyGetMessageA(&msg, nullptr, 0, 0);
      if (got == -1) break;
      if (got == 0) {
        PostQuitMessage(int(msg.wParam));  // the loop that owns the quit message sees it too
        break;
      }
      if (!IsDialogMessageA(hwnd, &msg)) {
        MyTranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
  Locked guard;
  auto &all = ThePlayer().dialogs;
  all.erase(std::remove_if(all.begin(), all.end(), [hwnd](const DialogRecord &d) { return d.hwnd == hwnd; }),
            all.end());
  return result;
}

INT_PTR WINAPI MyDialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  HWND hwnd = MyCreateDialogParamA(instance, name, owner, proc, param);
  return RunModal(hwnd, owner, ownerWasEnabled);
}

INT_PTR WINAPI MyDialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA t, HWND owner, DLGPROC proc,
                                         LPARAM param) {
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  HWND hwnd = MyCreateDialogIndirectParamA(instance, t, owner, proc, param);
  return RunModal(hwnd, owner, ownerWasEnabled);
}

BOOL WINAPI MyEndDialog(HWND hwnd, INT_PTR result) {
  {
    Locked guard;
    DialogRecord *d = FindDialog(hwnd);
    if (!d || !d->modal) return real.EndDialog(hwnd, result);
    d->ended = true;
    d->result = result;
  }
  ShowWindow(hwnd, SW_HIDE);
  PostMessageA(hwnd, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

HWND NewestDialog(int templateId) {
  Locked guard;
  HWND newest = nullptr;
  unsigned serial = 0;
  for (const DialogRecord &d : ThePlayer().dialogs)
    if ((templateId == 0 || d.templateId == templateId) && !d.ended && d.serial > serial && IsWindow(d.hwnd))
      newest = d.hwnd, serial = d.serial;
  return newest;
}

// Does what a user would: press a button, type into an emptied field, pick a list entry, close.
bool Perform(HWND dialog, const script::DialogAction &a) {
  using Action = script::DialogAction;
  HWND control = a.kind == Action::Close ? nullptr : GetDlgItem(dialog, a.control);
  switch (a.kind) {
    case Action::Close: SendMessageA(dialog, WM_CLOSE, 0, 0); return true;
    case Action::Click: {
      // The button's own notification, as its click makes it, without the mouse messages of
      // BM_CLICK: they would focus the button and so activate a dialog shown without activation.
      if (!control || !IsWindowEnabled(control)) return false;
      const LONG style = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
      if (style == BS_AUTOCHECKBOX || style == BS_AUTO3STATE)
        SendMessageA(control, BM_SETCHECK, (SendMessageA(control, BM_GETCHECK, 0, 0) + 1) % (style == BS_AUTO3STATE ? 3 : 2), 0);
      if (style == BS_AUTORADIOBUTTON) SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(a.control, BN_CLICKED), reinterpret_cast<LPARAM>(control));
      return true;
    }
    case Action::Type:
      if (!control || !IsWindowEnabled(control)) return false;
      if (GetActiveWindow() == dialog) SetFocus(control);  // focus in an inactive dialog would activate it
      SetWindowTextA(control, "");
      for (char c : a.text) SendMessageA(control, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
      return true;
    case Action::Select:
      if (!control || !IsWindowEnabled(control) || SendMessageA(control, LB_SETCURSEL, WPARAM(a.index), 0) == LB_ERR)
        return false;
      if (GetWindowLongA(control, GWL_STYLE) & LBS_NOTIFY)
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(a.control, LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
      return true;
  }
  return false;
}

// "dialog TEMPLATE ACTIONS...": the actions, done at their time on the newest open dialog of that template.
void DialogVerb(const std::vector<std::string> &args) {
  std::string actions;
  for (size_t i = 1; i < args.size(); ++i) actions += (i > 1 ? " " : "") + args[i];
  std::vector<script::DialogAction> parsed;
  bool ok = !args.empty() && script::ParseDialogActions(actions.c_str(), &parsed);
  HWND target = ok ? NewestDialog(atoi(args[0].c_str())) : nullptr;
  ok = ok && target;
  if (target)
    for (const script::DialogAction &a : parsed)
      if (!IsWindow(target) || !Perform(target, a)) ok = false;
  if (!ok) Print("dialog %s: \"%s\" was not done\n", args.empty() ? "?" : args[0].c_str(), actions.c_str());
}

// ---------------------------------------------------------------------------------------------
// Pictures: the window at the root of the target's owner chain (with what lies over it, such as
// its dialogs) or the whole screen, read back from the screen through GDI as a 24-bit .bmp. A
// board context's image is not on the screen: the board is simulated into memory (its frames are
// the board's own dumps), so its window's client area shows what GDI drew there.

bool WritePicture(HWND target, const char *path, bool desktop) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (!desktop && target) {
    HWND root = target;
    for (HWND owner; (owner = GetWindow(root, GW_OWNER)) != nullptr;) root = owner;
    GetWindowRect(root, &area);
  }
  const int width = std::max<LONG>(1, area.right - area.left), height = std::max<LONG>(1, area.bottom - area.top);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;  // bottom-up, as the file stores it
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  void *bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO *>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen);
  bool ok = bitmap && memory;
  if (ok) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    GdiFlush();
    ok = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    SelectObject(memory, previous);
  }
  const DWORD stride = (DWORD(width) * 3 + 3) & ~3u, size = stride * DWORD(height);
  if (ok) {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + size;
    header.biSizeImage = size;
    FILE *out = fopen(path, "wb");
    ok = out && fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&header, sizeof header, 1, out) == 1 &&
         fwrite(bits, size, 1, out) == 1;
    if (out && fclose(out) != 0) ok = false;
  }
  if (memory) DeleteDC(memory);
  if (bitmap) DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  return ok;
}

void PictureVerb(HWND target, const std::vector<std::string> &args) {
  if (args.empty()) {
    Print("script: picture needs a file name\n");
    return;
  }
  const bool desktop = !target || (args.size() > 1 && args[1] == "desktop");
  if (!WritePicture(target, args[0].c_str(), desktop)) Print("script: picture %s could not be written\n", args[0].c_str());
}

// ---------------------------------------------------------------------------------------------
// Delivery of the script's events.

void Warn(const script::Event &e, const char *problem) { Print("%s: line %d: %s\n", kScriptVariable, e.line, problem); }

// The player's side of delivering an event (script::Deliver).
struct DeliverHost {
  void SetKey(int vk, bool down, bool *was, bool *alt, bool *control) {
    Locked guard;
    Player &p = ThePlayer();
    *was = Down(p, vk);
    ::SetKey(p, vk, down);
    *alt = Down(p, VK_MENU);
    *control = Down(p, VK_CONTROL);
  }
  void SetCursor(POINT screen) {
    Locked guard;
    ThePlayer().cursor = screen;
  }
  void PostMouse(UINT msg) { ::PostMouse(msg); }
  bool Within(HWND window, HWND focus) { return focus == window || IsChild(window, focus); }
  HWND Child(HWND window, int id) { return GetDlgItem(window, id); }
  void Warn(const script::Event &e, const char *problem) { ::Warn(e, problem); }
  void Verb(HWND window, const script::Event &e) {
    if (e.verb == "picture") PictureVerb(window, e.args);
    if (e.verb == "dialog") DialogVerb(e.args);
  }
};

void Deliver(const script::Event &e) {
  HWND window = InputWindow();
  if (Tracing()) {
    char title[64] = "";
    if (window) GetWindowTextA(window, title, sizeof title);
    Print("winplay: %lld ms: line %d, input window %p \"%s\"\n", ClockNow() / 1000, e.line, (void *)window, title);
  }
  DeliverHost host;
  script::Deliver(host, e, window);
}

// Delivers the first event whose time has come; false when none is due.
bool DeliverDueInput() {
  script::Event event;
  {
    Locked guard;
    Player &p = ThePlayer();
    if (p.next >= p.script.events.size() || p.script.events[p.next].due > p.now) return false;
    event = p.script.events[p.next++];
  }
  Deliver(event);
  return true;
}

long long NextInputTime() {
  Locked guard;
  Player &p = ThePlayer();
  return p.next < p.script.events.size() ? p.script.events[p.next].due : -1;
}

// ---------------------------------------------------------------------------------------------
// Timers: the player's own, on the clock; SetTimer makes no timer of the system's.

bool InRange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

// Caller holds the lock. Timers of windows that are gone go with them.
Timer *FirstTimer(HWND hwnd, UINT min, UINT max) {
  Player &p = ThePlayer();
  auto &all = p.timers;
  all.erase(std::remove_if(all.begin(), all.end(), [](const Timer &t) { return t.hwnd && !IsWindow(t.hwnd); }),
            all.end());
  const DWORD self = GetCurrentThreadId();
  Timer *first = nullptr;
  for (Timer &t : all) {
    if (t.thread != self || !InRange(WM_TIMER, min, max)) continue;
    if (hwnd == reinterpret_cast<HWND>(-1) ? t.hwnd != nullptr : hwnd && t.hwnd != hwnd) continue;
    if (!first || t.due < first->due) first = &t;
  }
  return first;
}

UINT_PTR WINAPI MySetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  DWORD thread = GetCurrentThreadId();
  if (hwnd) {
    thread = GetWindowThreadProcessId(hwnd, nullptr);
    if (!thread) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  const long long period = 1000LL * std::min<UINT>(std::max<UINT>(elapse, USER_TIMER_MINIMUM), USER_TIMER_MAXIMUM);
  Locked guard;
  Player &p = ThePlayer();
  Timer *timer = nullptr;
  for (Timer &t : p.timers)
    if (t.hwnd == hwnd && t.id == id && (hwnd || t.thread == thread)) timer = &t;
  if (!timer) {
    p.timers.push_back(Timer{hwnd, hwnd ? id : p.nextThreadTimer++, 0, 0, nullptr, thread});
    timer = &p.timers.back();
  }
  timer->period = period;
  timer->due = p.now + period;
  timer->proc = proc;
  return hwnd ? (id ? id : 1) : timer->id;
}

BOOL WINAPI MyKillTimer(HWND hwnd, UINT_PTR id) {
  Locked guard;
  Player &p = ThePlayer();
  const DWORD thread = GetCurrentThreadId();
  for (auto it = p.timers.begin(); it != p.timers.end(); ++it)
    if (it->hwnd == hwnd && it->id == id && (hwnd || it->thread == thread)) {
      p.timers.erase(it);
      return TRUE;
    }
  SetLastError(hwnd && !IsWindow(hwnd) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
  return FALSE;
}

// A WM_TIMER of a timer with its own procedure goes to that procedure.
LRESULT DispatchTimer(const MSG *msg, bool *done) {
  *done = false;
  if (!msg || msg->message != WM_TIMER || !msg->lParam) return 0;
  {
    Locked guard;
    bool ours = false;
    for (const Timer &t : ThePlayer().timers) ours = ours || reinterpret_cast<LPARAM>(t.proc) == msg->lParam;
    if (!ours) return 0;
  }
  *done = true;
  reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, DWORD(ClockNow() / 1000));
  return 0;
}

LRESULT WINAPI MyDispatchMessageA(const MSG *msg) {
  bool done;
  LRESULT result = DispatchTimer(msg, &done);
  return done ? result : real.DispatchMessageA(msg);
}

LRESULT WINAPI MyDispatchMessageW(const MSG *msg) {
  bool done;
  LRESULT result = DispatchTimer(msg, &done);
  return done ? result : real.DispatchMessageW(msg);
}

// ---------------------------------------------------------------------------------------------
// The queue.

// Input from the display (the pointer over the window, focus changes' keys) is not the script's.
void DropDisplayInput(bool wide) {
  MSG msg;
  for (int i = 0; i < 1000; ++i)
    if (!(wide ? real.PeekMessageW : real.PeekMessageA)(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) break;
}

// Looks for a message for the calling thread; `remove` takes it off the queue (a virtual timer's
// period restarts; a WM_PAINT taken costs a frame).
bool Peek(MSG *msg, HWND hwnd, UINT min, UINT max, bool remove, bool wide) {
  auto peek = wide ? real.PeekMessageW : real.PeekMessageA;
  NoteQueueLook();
  DropDisplayInput(wide);
  const UINT take = remove ? PM_REMOVE : PM_NOREMOVE;
  bool found = false;
  for (;;) {
    if (peek(msg, hwnd, min, max, take | kPostedOnly)) {
      found = true;
      break;
    }
    if (!DeliverDueInput()) break;
  }
  if (!found && peek(msg, hwnd, min, max, take | kPaintOnly)) {
    found = true;
    if (remove && Tracing()) Print("winplay: %lld ms: WM_PAINT of %p\n", ClockNow() / 1000, (void *)msg->hwnd);
    if (remove) AdvanceClock(Frame());
  }
  const long long now = ClockNow();
  if (found) {
    msg->time = DWORD(now / 1000);
    msg->pt = Cursor();
    return true;
  }
  Locked guard;
  Timer *timer = FirstTimer(hwnd, min, max);
  if (timer && timer->due <= now) {
    *msg = MSG{timer->hwnd, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc), DWORD(now / 1000),
               ThePlayer().cursor};
    if (remove) timer->due = now + timer->period;
    return true;
  }
  return false;
}

// After a look that found nothing: the time moves on at once to the next timer or event; when
// neither is left the run can never go on, and the thread gets WM_QUIT (exit code 3).
void WaitForInput(HWND hwnd, UINT min, UINT max) {
  long long next = NextInputTime(), now;
  {
    Locked guard;
    Timer *timer = FirstTimer(hwnd, min, max);
    if (timer && (next < 0 || timer->due < next)) next = timer->due;
    now = ThePlayer().now;
  }
  if (next >= 0) {
    AdvanceClockTo(std::max(next, now + 1));
    return;
  }
  Print("%s: the script has ended and the program waits for input\n", kScriptVariable);
  PostQuitMessage(3);
}

BOOL PeekMessageAny(LPMSG out, HWND hwnd, UINT min, UINT max, UINT flags, bool wide) {
  MSG msg;
  if (!Peek(&msg, hwnd, min, max, flags & PM_REMOVE, wide)) {
    AdvanceClock(Frame());  // a program's idle moment
    return FALSE;
  }
  if (out) *out = msg;
  return TRUE;
}

BOOL GetMessageAny(LPMSG out, HWND hwnd, UINT min, UINT max, bool wide) {
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  MSG msg;
  while (!Peek(&msg, hwnd, min, max, true, wide)) WaitForInput(hwnd, min, max);
  if (out) *out = msg;
  return msg.message != WM_QUIT;
}

BOOL WINAPI MyPeekMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
  return PeekMessageAny(msg, hwnd, min, max, flags, false);
}
BOOL WINAPI MyPeekMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
  return PeekMessageAny(msg, hwnd, min, max, flags, true);
}
BOOL WINAPI MyGetMessageA(LPMSG msg, HWND hwnd, UINT min, UINT max) { return GetMessageAny(msg, hwnd, min, max, false); }
BOOL WINAPI MyGetMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max) { return GetMessageAny(msg, hwnd, min, max, true); }

BOOL WINAPI MyWaitMessage() {
  MSG msg;
  while (!Peek(&msg, nullptr, 0, 0, false, false)) WaitForInput(nullptr, 0, 0);
  return TRUE;
}

// The objects are the system's; the queue and the time are the player's.
DWORD WINAPI MyMsgWaitForMultipleObjectsEx(DWORD count, const HANDLE *handles, DWORD ms, DWORD, DWORD flags) {
  const long long end = ms == INFINITE ? -1 : ClockNow() + ms * 1000LL;
  for (;;) {
    if (count) {
      DWORD r = WaitForMultipleObjectsEx(count, handles, (flags & MWMO_WAITALL) != 0, 0, (flags & MWMO_ALERTABLE) != 0);
      if (r != WAIT_TIMEOUT) return r;
    }
    MSG msg;
    if (Peek(&msg, nullptr, 0, 0, false, false)) return WAIT_OBJECT_0 + count;
    if (end >= 0 && ClockNow() >= end) return WAIT_TIMEOUT;
    long long next = NextInputTime();
    {
      Locked guard;
      Timer *timer = FirstTimer(nullptr, 0, 0);
      if (timer && (next < 0 || timer->due < next)) next = timer->due;
    }
    if (end >= 0 && (next < 0 || next > end)) {
      AdvanceClockTo(end);
      return WAIT_TIMEOUT;
    }
    WaitForInput(nullptr, 0, 0);
  }
}

DWORD WINAPI MyMsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL all, DWORD ms, DWORD mask) {
  return MyMsgWaitForMultipleObjectsEx(count, handles, ms, mask, all ? MWMO_WAITALL : 0);
}

// ---------------------------------------------------------------------------------------------
// Installation.

struct Hook {
  const char *module;
  const char *name;
  void *replacement;
};

#define HOOK(module, name, fn) {module, name, reinterpret_cast<void *>(fn)}
const Hook kHooks[] = {
    HOOK("kernel32.dll", "GetTickCount", MyGetTickCount),
    HOOK("kernel32.dll", "QueryPerformanceCounter", MyQueryPerformanceCounter),
    HOOK("kernel32.dll", "QueryPerformanceFrequency", MyQueryPerformanceFrequency),
    HOOK("kernel32.dll", "Sleep", MySleep),
    HOOK("kernel32.dll", "SleepEx", MySleepEx),
    HOOK("winmm.dll", "timeGetTime", MyTimeGetTime),
    HOOK("winmm.dll", "PlaySoundA", MyPlaySoundA),
    HOOK("winmm.dll", "PlaySound", MyPlaySoundA),
    HOOK("winmm.dll", "sndPlaySoundA", MySndPlaySoundA),
    HOOK("user32.dll", "GetMessageA", MyGetMessageA),
    HOOK("user32.dll", "GetMessageW", MyGetMessageW),
    HOOK("user32.dll", "PeekMessageA", MyPeekMessageA),
    HOOK("user32.dll", "PeekMessageW", MyPeekMessageW),
    HOOK("user32.dll", "WaitMessage", MyWaitMessage),
    HOOK("user32.dll", "MsgWaitForMultipleObjects", MyMsgWaitForMultipleObjects),
    HOOK("user32.dll", "MsgWaitForMultipleObjectsEx", MyMsgWaitForMultipleObjectsEx),
    HOOK("user32.dll", "SetTimer", MySetTimer),
    HOOK("user32.dll", "KillTimer", MyKillTimer),
    HOOK("user32.dll", "DispatchMessageA", MyDispatchMessageA),
    HOOK("user32.dll", "DispatchMessageW", MyDispatchMessageW),
    HOOK("user32.dll", "TranslateMessage", MyTranslateMessage),
    HOOK("user32.dll", "GetKeyState", MyGetKeyState),
    HOOK("user32.dll", "GetAsyncKeyState", MyGetAsyncKeyState),
    HOOK("user32.dll", "GetKeyboardState", MyGetKeyboardState),
    HOOK("user32.dll", "GetCursorPos", MyGetCursorPos),
    HOOK("user32.dll", "SetCursorPos", MySetCursorPos),
    HOOK("user32.dll", "MessageBoxA", MyMessageBoxA),
    HOOK("user32.dll", "DialogBoxParamA", MyDialogBoxParamA),
    HOOK("user32.dll", "DialogBoxIndirectParamA", MyDialogBoxIndirectParamA),
    HOOK("user32.dll", "CreateDialogParamA", MyCreateDialogParamA),
    HOOK("user32.dll", "CreateDialogIndirectParamA", MyCreateDialogIndirectParamA),
    HOOK("user32.dll", "EndDialog", MyEndDialog),
    HOOK("comdlg32.dll", "GetOpenFileNameA", MyGetOpenFileNameA),
    HOOK("comdlg32.dll", "GetSaveFileNameA", MyGetSaveFileNameA),
    HOOK("comdlg32.dll", "CommDlgExtendedError", MyCommDlgExtendedError),
};
#undef HOOK

template <class T>
T *At(BYTE *base, DWORD rva) {
  return reinterpret_cast<T *>(base + rva);
}

IMAGE_NT_HEADERS *Headers(BYTE *base) {
  return At<IMAGE_NT_HEADERS>(base, reinterpret_cast<IMAGE_DOS_HEADER *>(base)->e_lfanew);
}

IMAGE_IMPORT_DESCRIPTOR *Imports(BYTE *base) {
  const IMAGE_DATA_DIRECTORY &dir = Headers(base)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  return dir.VirtualAddress ? At<IMAGE_IMPORT_DESCRIPTOR>(base, dir.VirtualAddress) : nullptr;
}

// Whether the loader has filled the executable's import address table yet.
bool ImportsBound(BYTE *base) {
  for (IMAGE_IMPORT_DESCRIPTOR *d = Imports(base); d && d->Name; ++d) {
    if (!d->OriginalFirstThunk) continue;
    IMAGE_THUNK_DATA *names = At<IMAGE_THUNK_DATA>(base, d->OriginalFirstThunk);
    IMAGE_THUNK_DATA *slots = At<IMAGE_THUNK_DATA>(base, d->FirstThunk);
    if (names->u1.AddressOfData) return names->u1.AddressOfData != slots->u1.Function;
  }
  return true;
}

// Points the executable's import slots of the hooked procedures at the player's.
int PatchImports(BYTE *base) {
  int patched = 0;
  for (IMAGE_IMPORT_DESCRIPTOR *d = Imports(base); d && d->Name; ++d) {
    const char *module = At<const char>(base, d->Name);
    if (!d->OriginalFirstThunk) continue;
    IMAGE_THUNK_DATA *names = At<IMAGE_THUNK_DATA>(base, d->OriginalFirstThunk);
    IMAGE_THUNK_DATA *slots = At<IMAGE_THUNK_DATA>(base, d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char *name = reinterpret_cast<const char *>(At<IMAGE_IMPORT_BY_NAME>(base, names->u1.AddressOfData)->Name);
      for (const Hook &h : kHooks) {
        if (lstrcmpiA(module, h.module) != 0 || strcmp(name, h.name) != 0) continue;
        DWORD old;
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
        slots->u1.Function = reinterpret_cast<DWORD_PTR>(h.replacement);
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
        ++patched;
      }
    }
  }
  return patched;
}

// The script's file: a Unix path is the file system's own (Wine maps it), else a Windows path.
bool ReadScript(const char *path, std::string *text) {
  std::string name = path;
  typedef WCHAR *(CDECL * ToDos)(const char *);
  ToDos toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
  HANDLE file = INVALID_HANDLE_VALUE;
  if (path[0] == '/' && toDos) {
    if (WCHAR *dos = toDos(path)) {
      file = CreateFileW(dos, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      HeapFree(GetProcessHeap(), 0, dos);
    }
  }
  if (file == INVALID_HANDLE_VALUE)
    file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD read;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr)) && read) text->append(buffer, read);
  CloseHandle(file);
  return ok;
}

template <class F>
void Resolve(F *slot, const char *module, const char *name) {
  *slot = reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA(module), name)));
}

bool installed = false;

void Install() {
  if (installed) return;
  installed = true;
  BYTE *exe = reinterpret_cast<BYTE *>(GetModuleHandleA(nullptr));
  const int patched = PatchImports(exe);
  if (Tracing()) Print("winplay: %d imports patched\n", patched);
}

// The desktop's size, as STANDIN_DISPLAY names it (1024x768 unless it names another).
SIZE DesktopSize() {
  char mode[64];
  SIZE size{1024, 768};
  DWORD n = GetEnvironmentVariableA("STANDIN_DISPLAY", mode, sizeof mode);
  int width, height;
  if (n && n < sizeof mode && sscanf(mode, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
    size = SIZE{width, height};
  return size;
}

// Wine starts a new desktop alongside the program's first process on it, and a process that comes
// too early can find the display's whole screen in place of the desktop, and keep it. The program
// starts once the screen has the desktop's size; when it does not get it within 2 s, the process
// ends with the code the launcher named (WINPLAY_RETRY), and the launcher starts it again on a
// new desktop, before any of the program's code has run.
void WaitForDesktop() {
  const SIZE want = DesktopSize();
  for (int waited = 0; waited < 200; ++waited) {
    if (GetSystemMetrics(SM_CXSCREEN) == want.cx && GetSystemMetrics(SM_CYSCREEN) == want.cy) {
      if (Tracing()) Print("winplay: the desktop was ready after %d ms\n", waited * 10);
      return;
    }
    real.Sleep(10);
  }
  Print("winplay: the screen is %dx%d, not the desktop's %ldx%ld\n", GetSystemMetrics(SM_CXSCREEN),
        GetSystemMetrics(SM_CYSCREEN), want.cx, want.cy);
  char code[16];
  DWORD n = GetEnvironmentVariableA("WINPLAY_RETRY", code, sizeof code);
  if (n && n < sizeof code) TerminateProcess(GetCurrentProcess(), UINT(strtoul(code, nullptr, 0)));
}

// The executable's entry point: its first bytes jump to EntryStub, which puts the bytes back,
// patches the imports (when the loader had not yet filled them at load) and waits for the
// desktop, then goes on at the entry.
BYTE savedEntry[8];
extern "C" void *winplayEntry;
void *winplayEntry = nullptr;

extern "C" void winplayOnEntry() {
  DWORD old;
  VirtualProtect(winplayEntry, sizeof savedEntry, PAGE_EXECUTE_READWRITE, &old);
  memcpy(winplayEntry, savedEntry, sizeof savedEntry);
  VirtualProtect(winplayEntry, sizeof savedEntry, old, &old);
  FlushInstructionCache(GetCurrentProcess(), winplayEntry, sizeof savedEntry);
  if (ThePlayer().active) Install();
  WaitForDesktop();
}

extern "C" void winplayEntryStub();
asm(".text\n"
    ".globl _winplayEntryStub\n"
    "_winplayEntryStub:\n"
    "  pushal\n"
    "  call _winplayOnEntry\n"
    "  popal\n"
    "  jmp *_winplayEntry\n");

void HookEntry(BYTE *exe) {
  winplayEntry = exe + Headers(exe)->OptionalHeader.AddressOfEntryPoint;
  BYTE jump[sizeof savedEntry] = {0x68, 0, 0, 0, 0, 0xC3, 0x90, 0x90};  // push stub; ret
  const DWORD stub = DWORD(reinterpret_cast<DWORD_PTR>(&winplayEntryStub));
  memcpy(jump + 1, &stub, 4);
  DWORD old;
  VirtualProtect(winplayEntry, sizeof savedEntry, PAGE_EXECUTE_READWRITE, &old);
  memcpy(savedEntry, winplayEntry, sizeof savedEntry);
  memcpy(winplayEntry, jump, sizeof jump);
  VirtualProtect(winplayEntry, sizeof savedEntry, old, &old);
  FlushInstructionCache(GetCurrentProcess(), winplayEntry, sizeof savedEntry);
}

void Attach() {
  Player &p = ThePlayer();
  InitializeCriticalSection(&p.lock);
  char path[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableA(kScriptVariable, path, sizeof path);
  if (!n || n >= sizeof path) {  // no script: the program runs as it is, on its desktop once ready
    HookEntry(reinterpret_cast<BYTE *>(GetModuleHandleA(nullptr)));
    return;
  }
  std::string text, problem;
  if (!ReadScript(path, &text)) problem = "cannot be read";
  script::VerbTable verbs{{"picture", true}, {"dialog", true}, {"msgbox", false}, {"file", false}};
  if (problem.empty()) problem = script::Parse(text, verbs, &p.script);
  if (!problem.empty()) {
    Print("%s %s: %s\n", kScriptVariable, path, problem.c_str());
    TerminateProcess(GetCurrentProcess(), 2);
  }
  p.active = true;
  Resolve(&real.PeekMessageA, "user32.dll", "PeekMessageA");
  Resolve(&real.PeekMessageW, "user32.dll", "PeekMessageW");
  Resolve(&real.EndDialog, "user32.dll", "EndDialog");
  Resolve(&real.CreateDialogParamA, "user32.dll", "CreateDialogParamA");
  Resolve(&real.CreateDialogIndirectParamA, "user32.dll", "CreateDialogIndirectParamA");
  Resolve(&real.DispatchMessageA, "user32.dll", "DispatchMessageA");
  Resolve(&real.DispatchMessageW, "user32.dll", "DispatchMessageW");
  Resolve(&real.Sleep, "kernel32.dll", "Sleep");
  Resolve(&real.SleepEx, "kernel32.dll", "SleepEx");
  BYTE *exe = reinterpret_cast<BYTE *>(GetModuleHandleA(nullptr));
  const bool bound = ImportsBound(exe);
  if (GetEnvironmentVariableA("WINPLAY_TRACE", nullptr, 0))
    Print("winplay: loaded; the program's imports are %s\n", bound ? "bound" : "not bound yet");
  if (bound) Install();
  HookEntry(exe);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    Attach();
  }
  return TRUE;
}
