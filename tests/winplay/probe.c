/* The input player's probe: a small window that prints what it receives (keys, mouse, timers,
 * clock values, a dialog, a message box answer, file answers) with the clock's time, one line
 * each. Under its script (probe.txt) a host run under the stand-in and a Wine run under the
 * player print the same lines. */
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "probe.h"

/* The module handle that WinMain stores; DialogBoxParamA needs it to find the IDD_PROBE template
   among the program's resources. */
static HINSTANCE instance;
/* Tick counters for the two timers. Each handler stops its own timer once its counter reaches its
   limit: three ticks for the window timer and two for the thread timer. */
static int windowTicks, threadTicks;
/* The id that SetTimer returned for the window-less timer. A timer with no window has to be killed
   by that returned id. */
static UINT_PTR threadTimer;

/* Writes one probe line. It starts with GetTickCount right-aligned in six columns, then the
   formatted text and a newline. Every line is flushed at once, so lines appear in the order of
   events even when stdout is a pipe or a file. */
static void say(const char *format, ...)
{
    va_list args;
    printf("%6lu ", (unsigned long)GetTickCount());
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    printf("\n");
    fflush(stdout);
}

static const char *keyMessage(UINT msg)
{
    /* The switch is only reached from the four key messages, so any message other than the first
       three is reported as "syskeyup". */
    switch (msg) {
    case WM_KEYDOWN: return "keydown";
    case WM_KEYUP: return "keyup";
    case WM_SYSKEYDOWN: return "syskeydown";
    default: return "syskeyup";
    }
}

static const char *mouseMessage(UINT msg)
{
    /* The switch is only called for the five mouse messages handled in windowProc, so the default
       case stands for WM_RBUTTONUP. */
    switch (msg) {
    case WM_MOUSEMOVE: return "move";
    case WM_LBUTTONDOWN: return "left down";
    case WM_LBUTTONUP: return "left up";
    case WM_RBUTTONDOWN: return "right down";
    default: return "right up";
    }
}

static void CALLBACK threadTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time)
{
    /* This is a timer with no window, so it arrives through this callback and not as WM_TIMER. Its
       second tick kills it, which gives exactly two "thread timer" lines. */
    say("thread timer %d", ++threadTicks);
    if (threadTicks == 2)
        KillTimer(NULL, threadTimer);
}

static INT_PTR CALLBACK dialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static const char *const colours[] = {"red", "green", "blue"};
    char name[64];
    int i;
    switch (msg) {
    /* Fills the list box with the three colours in order, so a selection index of 0, 1 or 2 maps
       to red, green or blue. Returning TRUE lets the system set the default focus. */
    case WM_INITDIALOG:
        for (i = 0; i < 3; i++)
            SendDlgItemMessageA(dialog, IDC_COLOURS, LB_ADDSTRING, 0, (LPARAM)colours[i]);
        say("dialog open");
        return TRUE;
    case WM_COMMAND:
        /* LB_GETCURSEL gives the selected index, or LB_ERR when nothing is selected. */
        if (LOWORD(wParam) == IDC_COLOURS && HIWORD(wParam) == LBN_SELCHANGE)
            say("dialog: colour %d", (int)SendDlgItemMessageA(dialog, IDC_COLOURS, LB_GETCURSEL, 0, 0));
        if (LOWORD(wParam) == IDOK) {
            GetDlgItemTextA(dialog, IDC_NAME, name, sizeof name);
            say("dialog: OK with name \"%s\"", name);
            /* OK ends the dialog with 7 and Cancel with 2. The probe's "dialog result" line prints
               that value as DialogBoxParamA returns it. */
            EndDialog(dialog, 7);
        }
        if (LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, 2);
        return TRUE;
    }
    return FALSE;
}

static void fileDialog(HWND hwnd, BOOL save)
{
    /* The buffer starts empty, so the dialog offers no initial file name. It receives the chosen
       full path. */
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn;
    BOOL ok;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd;
    /* The filter is a pair of strings, a display name and a pattern, ended by the double NUL. */
    ofn.lpstrFilter = "Text\0*.txt\0";
    ofn.lpstrFile = file;
    /* For the ANSI call, nMaxFile counts characters, which here equals the byte size of the
       buffer. */
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "txt";
    ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    /* The name and offsets are printed only when the call succeeded, and as "" and 0 otherwise.
       CommDlgExtendedError is 0 when the user simply cancelled. */
    say("%s file: %d \"%s\" name at %d, extension at %d, error %lu", save ? "save" : "open", ok, ok ? file : "",
        ok ? ofn.nFileOffset : 0, ok ? ofn.nFileExtension : 0, (unsigned long)CommDlgExtendedError());
}

/* A wave of `ms` milliseconds: 8-bit mono at 1000 bytes a second. */
static unsigned char *makeWave(int ms)
{
    /* A single static buffer: a 44-byte header plus at most 2000 data bytes. So ms may not exceed
       2000, and each call overwrites the previous wave. */
    static unsigned char wave[44 + 2000];
    static const unsigned char header[36] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                             16, 0, 0, 0, 1, 0, 1, 0, 0xE8, 3, 0, 0, 0xE8, 3, 0, 0, 1, 0, 8, 0};
    /* The RIFF size counts everything after its first 8 bytes: 36 header bytes plus the data. For
       250 ms that gives riff 286 and data 250. */
    DWORD riff = 36 + (DWORD)ms, data = (DWORD)ms;
    memcpy(wave, header, sizeof header);
    memcpy(wave + 4, &riff, 4);
    memcpy(wave + 36, "data", 4);
    memcpy(wave + 40, &data, 4);
    /* In 8-bit unsigned PCM, 0x80 is the middle value, so the wave is silent. */
    memset(wave + 44, 0x80, (size_t)ms);
    return wave;
}

static void sounds(void)
{
    /* 250 ms of silence that the three wave calls below share. */
    const char *wave = (const char *)makeWave(250);
    /* The order matters. The alias with SND_NOSTOP is tried while the async wave is still playing.
       The synchronous wave returns only after it has played, so the next SND_NOSTOP call finds
       nothing playing. */
    say("async wave: %d", PlaySoundA(wave, NULL, SND_MEMORY | SND_ASYNC));
    say("alias while it plays, without stopping it: %d", PlaySoundA("SystemStart", NULL, SND_ALIAS | SND_ASYNC | SND_NOSTOP));
    say("synchronous wave: %d", PlaySoundA(wave, NULL, SND_MEMORY));
    say("after it, without stopping: %d", sndPlaySoundA("SystemStart", SND_ASYNC | SND_NOSTOP));
    /* With SND_NODEFAULT, a missing file plays no default sound. Only the return value is printed. */
    say("missing file, no default: %d", PlaySoundA("missing.wav", NULL, SND_FILENAME | SND_NODEFAULT));
}

static void command(HWND hwnd, int id)
{
    LARGE_INTEGER frequency, before, after;
    DWORD start;
    MSG msg;
    int i;
    switch (id) {
    case ID_SLEEP:
        /* Times one 250 ms sleep by two clocks. The counter difference is turned into microseconds
           as ticks × 1 000 000 / frequency. For example, 2 500 000 ticks at 10 MHz give 250 000
           us. */
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&before);
        start = timeGetTime();
        Sleep(250);
        QueryPerformanceCounter(&after);
        say("slept: %lu ms by timeGetTime, %ld us by the counter", (unsigned long)(timeGetTime() - start),
            (long)((after.QuadPart - before.QuadPart) * 1000000 / frequency.QuadPart));
        break;
    case ID_IDLE:
        for (i = 0; i < 3; i++) {
            /* PM_NOREMOVE leaves any message in the queue, so all three peeks can report the same
               pending message. */
            BOOL found = PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
            say("idle peek %d found %d", i, found);
        }
        break;
    case ID_BUSY:
        /* Reads the tick count 1100 times with no waiting in between, then prints how far the
           clock moved during those reads. */
        start = GetTickCount();
        for (i = 0; i < 1100; i++)
            GetTickCount();
        say("busy: 1100 reads moved the clock %lu ms", (unsigned long)(GetTickCount() - start));
        break;
    case ID_FILE:
        fileDialog(hwnd, FALSE);
        break;
    case ID_SAVE:
        fileDialog(hwnd, TRUE);
        break;
    case ID_SOUND:
        sounds();
        break;
    case ID_WAIT:
        /* Blocks until a new message arrives in the queue; the line below is printed only after
           that. */
        WaitMessage();
        say("waited for a message");
        break;
    case ID_DIALOG:
        /* The result is 7 for OK or 2 for Cancel, from dialogProc. It would be -1 if the dialog
           could not be created. */
        say("dialog result %d", (int)DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROBE), hwnd, dialogProc, 0));
        break;
    }
}

static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PAINTSTRUCT ps;
    POINT cursor;
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        /* Bits of lParam: bit 29 is set when Alt is held, bit 30 when the key was already down (a
           repeat), and bit 31 when the key is being released. GetKeyState is negative while a key
           is down. The 0x8001 mask keeps GetAsyncKeyState's "down now" bit and its "pressed since
           last call" bit. */
        say("%s %u alt %d repeat %d up %d; shift %d, async %d", keyMessage(msg), (unsigned)wParam,
            (int)(lParam >> 29 & 1), (int)(lParam >> 30 & 1), (int)(lParam >> 31 & 1), GetKeyState(VK_SHIFT) < 0,
            (GetAsyncKeyState((int)wParam) & 0x8001));
        return 0;
    case WM_CHAR:
        say("char %u", (unsigned)wParam);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        /* The position in lParam is in client coordinates, signed 16-bit. The cursor is converted
           to client coordinates as well, so the two can be compared directly. */
        GetCursorPos(&cursor);
        ScreenToClient(hwnd, &cursor);
        say("%s at %d,%d keys %u; cursor %ld,%ld, left %d", mouseMessage(msg), (short)LOWORD(lParam),
            (short)HIWORD(lParam), (unsigned)wParam, cursor.x, cursor.y, GetKeyState(VK_LBUTTON) < 0);
        /* Capturing on left down means the matching left up still reaches this window when the
           button is released outside it. */
        if (msg == WM_LBUTTONDOWN)
            SetCapture(hwnd);
        if (msg == WM_LBUTTONUP)
            ReleaseCapture();
        return 0;
    case WM_TIMER:
        say("window timer %u tick %d", (unsigned)wParam, ++windowTicks);
        if (windowTicks == 3)
            KillTimer(hwnd, wParam);
        return 0;
    case WM_COMMAND:
        command(hwnd, LOWORD(wParam));
        return 0;
    case WM_PAINT:
        say("paint");
        /* BeginPaint and EndPaint validate the update region. Without them, WM_PAINT would keep
           being sent. */
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    case WM_CLOSE:
        say("close asked");
        /* Returning without DefWindowProcA means the close request only prints a line; the window
           is not destroyed. */
        return 0;
    case WM_DESTROY:
        /* The quit message ends the GetMessageA loop in WinMain, and its code 0 becomes
           msg.wParam. */
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    WNDCLASSA wc;
    HWND hwnd;
    MSG msg;
    instance = hInstance;
    /* The screen size and the message-box answer are printed before any window exists, so they are
       always the first lines. */
    say("screen %dx%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    say("message box answered %d", MessageBoxA(NULL, "Start?", "Probe", MB_YESNO));
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = windowProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "WinplayProbe";
    RegisterClassA(&wc);
    hwnd = CreateWindowA("WinplayProbe", "Probe", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, NULL, NULL, hInstance,
                         NULL);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    /* Window timer 1 every 100 ms arrives as WM_TIMER. The thread timer every 150 ms runs
       threadTimerProc. */
    SetTimer(hwnd, 1, 100, NULL);
    threadTimer = SetTimer(NULL, 0, 150, threadTimerProc);
    /* GetMessageA returns 0 on WM_QUIT and -1 on error, and both end the loop. TranslateMessage
       produces the WM_CHAR lines from key messages. */
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    say("quit %d", (int)msg.wParam);
    return (int)msg.wParam;
}
