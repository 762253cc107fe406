// winplay.exe PROGRAM [ARGS...]: runs PROGRAM under the input player (winplay.dll, beside this
// launcher) and exits with its exit code; 125 when it cannot be started or the player cannot be
// loaded into it. Without a script (STANDIN_INPUT) the player only holds the program back until
// its desktop is ready. The program starts suspended, loads the player through a thread of its own and
// then runs, on a desktop of the size STANDIN_DISPLAY names (1024x768 unless it names another:
// "640x480", "1024x768x32"), as the host's stand-in gives its programs. Under Wine the desktop is
// a virtual one whose size the launcher writes under HKCU\Software\Wine\Explorer\Desktops.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

constexpr int kCannotRun = 125;
constexpr int kRetry = 0x57504C59;  // the player's "start again": no program's exit code

std::string desktop;
void ForgetDesktop(const std::string &name);

int Fail(const char *what, HANDLE process = nullptr) {
  fprintf(stderr, "winplay: %s (error %lu)\n", what, GetLastError());
  if (process) TerminateProcess(process, kCannotRun);
  if (!desktop.empty()) ForgetDesktop(desktop);
  return kCannotRun;
}

// The command line after the launcher's own name, as it was given.
const char *ProgramCommandLine() {
  const char *p = GetCommandLineA();
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) {
    }
    if (*p) ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// The desktop's size: WIDTHxHEIGHT[xBITS] from STANDIN_DISPLAY, else 1024x768.
std::string DesktopSize() {
  char mode[64];
  int width = 1024, height = 768;
  DWORD n = GetEnvironmentVariableA("STANDIN_DISPLAY", mode, sizeof mode);
  if (n && n < sizeof mode) {
    int w, h;
    if (sscanf(mode, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) width = w, height = h;
  }
  return std::to_string(width) + "x" + std::to_string(height);
}

// A desktop of its own for the run, named by its size and the launcher's process ("640x480-123"),
// which Wine shows as a virtual desktop of that size: programs run at the same time on one desktop
// would take the activation from each other. Its size stays in the registry for the run.
const char kDesktops[] = "Software\\Wine\\Explorer\\Desktops";

std::string PrepareDesktop(int attempt) {
  const std::string size = DesktopSize();
  const std::string name = size + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktops, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(size.c_str()), DWORD(size.size() + 1));
    RegCloseKey(key);
  }
  return name;
}

void ForgetDesktop(const std::string &name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktops, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, name.c_str());
  RegCloseKey(key);
}

// Runs the program once on `desktop` with the player loaded into it; its exit code.
int Run(std::string command, const char *dll) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.lpDesktop = &desktop[0];
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
    return Fail(("cannot start " + command).c_str());

  // The player's path in the program's memory, and a thread there that loads it.
  void *remote = VirtualAllocEx(pi.hProcess, nullptr, MAX_PATH, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote || !WriteProcessMemory(pi.hProcess, remote, dll, strlen(dll) + 1, nullptr))
    return Fail("cannot write into the program", pi.hProcess);
  auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
  HANDLE thread = CreateRemoteThread(pi.hProcess, nullptr, 0, load, remote, 0, nullptr);
  if (!thread) return Fail("cannot start the player in the program", pi.hProcess);
  WaitForSingleObject(thread, INFINITE);
  DWORD loaded = 0;
  GetExitCodeThread(thread, &loaded);
  CloseHandle(thread);
  DWORD code = kCannotRun;
  if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {  // the player ended it (a bad script)
    GetExitCodeProcess(pi.hProcess, &code);
  } else if (!loaded) {
    return Fail("the program did not load winplay.dll", pi.hProcess);
  } else {
    VirtualFreeEx(pi.hProcess, remote, 0, MEM_RELEASE);
    ResumeThread(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &code);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return int(code);
}

}  // namespace

int main() {
  std::string command = ProgramCommandLine();
  if (command.empty()) {
    fprintf(stderr, "usage: STANDIN_INPUT=SCRIPT winplay.exe PROGRAM.exe [ARGS...]\n");
    return kCannotRun;
  }
  char dll[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, dll, sizeof dll);
  char *slash = n && n < sizeof dll ? strrchr(dll, '\\') : nullptr;
  if (!slash || size_t(slash - dll) + 13 >= sizeof dll) return Fail("cannot find the launcher's folder");
  strcpy(slash + 1, "winplay.dll");
  if (GetFileAttributesA(dll) == INVALID_FILE_ATTRIBUTES) return Fail("winplay.dll is not beside the launcher");

  // The player ends a program that came up on a desktop not yet sized with this code, before any
  // of the program's code has run: it then starts again on a new desktop.
  SetEnvironmentVariableA("WINPLAY_RETRY", std::to_string(kRetry).c_str());
  int code = kRetry;
  for (int attempt = 1; attempt <= 3 && code == kRetry; ++attempt) {
    desktop = PrepareDesktop(attempt);
    code = Run(command, dll);
    ForgetDesktop(desktop);
    desktop.clear();
  }
  if (code == kRetry) {
    fprintf(stderr, "winplay: the program's desktop did not come up at %s\n", DesktopSize().c_str());
    return kCannotRun;
  }
  return code;
}
