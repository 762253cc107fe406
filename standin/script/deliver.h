// A script event delivered to a program's windows as the messages a user's action makes: the
// part the host's stand-in and the Windows input player share. Each side supplies its input
// state and lookups through a Host:
//   void SetKey(int vk, bool down, bool *was, bool *alt, bool *control)  // under its lock: the
//                                        // key's state before, then Alt and Ctrl after
//   void SetCursor(POINT screen)
//   void PostMouse(UINT msg)             // to the window under the pointer or the capture
//   bool Within(HWND window, HWND focus) // focus is window or one of its descendants
//   HWND Child(HWND window, int id)
//   void Warn(const Event &e, const char *problem)
//   void Verb(HWND window, const Event &e)
#ifndef STANDIN_SCRIPT_DELIVER_H
#define STANDIN_SCRIPT_DELIVER_H

#include "script.h"

namespace script {

template <class Host>
void Deliver(Host &host, const Event &e, HWND window) {
  switch (e.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp: {
      const bool down = e.kind == Kind::KeyDown;
      bool was, alt, control;
      host.SetKey(e.a, down, &was, &alt, &control);
      HWND focus = GetFocus();
      HWND target = focus && window && host.Within(window, focus) ? focus : window;
      if (!target) return host.Warn(e, "no window for the key");
      const bool sys = (alt && !control) || e.a == VK_MENU || e.a == VK_F10;
      LPARAM flags = 1 | (alt ? 1L << 29 : 0) | (was ? 1L << 30 : 0) | (down ? 0 : LPARAM(1UL << 31));
      UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      PostMessageA(target, msg, WPARAM(e.a), flags);
      return;
    }
    case Kind::Move: {
      POINT screen{e.a, e.b};
      if (window) ClientToScreen(window, &screen);
      host.SetCursor(screen);
      host.PostMouse(WM_MOUSEMOVE);
      return;
    }
    case Kind::ButtonDown:
    case Kind::ButtonUp: {
      static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
      static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
      static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
      const bool down = e.kind == Kind::ButtonDown;
      bool was, alt, control;
      host.SetKey(vks[e.a], down, &was, &alt, &control);
      host.PostMouse(down ? downs[e.a] : ups[e.a]);
      return;
    }
    case Kind::Menu:
      if (!window) return host.Warn(e, "no window for the menu command");
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(e.a, 0), 0);
      return;
    case Kind::Command:
      if (!window) return host.Warn(e, "no window for the command");
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(e.a, e.b), reinterpret_cast<LPARAM>(host.Child(window, e.a)));
      return;
    case Kind::Text: {
      HWND control = window ? host.Child(window, e.a) : nullptr;
      if (!control) return host.Warn(e, "no control of that id in the input window");
      SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e.args[0].c_str()));
      return;
    }
    case Kind::Close:
      if (!window) return host.Warn(e, "no window to close");
      PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case Kind::Verb:
      host.Verb(window, e);
      return;
  }
}

}  // namespace script

#endif
