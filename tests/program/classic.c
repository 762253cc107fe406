/*
 * A program in the classic tutorial style, built in both flavours as C (classic.c) and as C++
 * (classic_cpp.cpp): <windows.h> without WIN32_LEAN_AND_MEAN brings the C library's memory,
 * sorting and random numbers, the multimedia services, the system colours, LoadImage and the
 * `byte` and `__int64` types, and the backslash include names find the GL headers. The values
 * of the names are checked where the program is compiled; the calls are checked where it runs,
 * by what the platform answers too (exit code 0).
 */
#include <windows.h>
#include <stdio.h>
#include <gl\gl.h>
#include <gl\glu.h>
#include <GL\gl.h>
#include <GL\GL.h>
#include <GL\glu.h>
#include <GL\GLU.h>

/* A mismatch makes the array size -1, so the typedef is ill-formed and the build stops; for
   example COLOR_WINDOW equal to 5 gives char[1] and compiles. */
#define CHECK_VALUE(name, value) typedef char check_##name[(name) == (value) ? 1 : -1];
/* The tag supplies the typedef's name because a type such as unsigned __int64 cannot be pasted
   into an identifier. */
#define CHECK_SIZE(tag, type, size) typedef char check_size_##tag[sizeof(type) == (size) ? 1 : -1];

CHECK_VALUE(COLOR_SCROLLBAR, 0)
CHECK_VALUE(COLOR_BACKGROUND, 1)
CHECK_VALUE(COLOR_ACTIVECAPTION, 2)
CHECK_VALUE(COLOR_INACTIVECAPTION, 3)
CHECK_VALUE(COLOR_MENU, 4)
CHECK_VALUE(COLOR_WINDOW, 5)
CHECK_VALUE(COLOR_WINDOWFRAME, 6)
CHECK_VALUE(COLOR_MENUTEXT, 7)
CHECK_VALUE(COLOR_WINDOWTEXT, 8)
CHECK_VALUE(COLOR_CAPTIONTEXT, 9)
CHECK_VALUE(COLOR_ACTIVEBORDER, 10)
CHECK_VALUE(COLOR_INACTIVEBORDER, 11)
CHECK_VALUE(COLOR_APPWORKSPACE, 12)
CHECK_VALUE(COLOR_HIGHLIGHT, 13)
CHECK_VALUE(COLOR_HIGHLIGHTTEXT, 14)
CHECK_VALUE(COLOR_BTNFACE, 15)
CHECK_VALUE(COLOR_BTNSHADOW, 16)
CHECK_VALUE(COLOR_GRAYTEXT, 17)
CHECK_VALUE(COLOR_BTNTEXT, 18)
CHECK_VALUE(COLOR_INACTIVECAPTIONTEXT, 19)
CHECK_VALUE(COLOR_BTNHIGHLIGHT, 20)
CHECK_VALUE(COLOR_3DDKSHADOW, 21)
CHECK_VALUE(COLOR_3DLIGHT, 22)
CHECK_VALUE(COLOR_INFOTEXT, 23)
CHECK_VALUE(COLOR_INFOBK, 24)
CHECK_VALUE(COLOR_HOTLIGHT, 26)
CHECK_VALUE(COLOR_GRADIENTACTIVECAPTION, 27)
CHECK_VALUE(COLOR_GRADIENTINACTIVECAPTION, 28)
CHECK_VALUE(COLOR_MENUHILIGHT, 29)
CHECK_VALUE(COLOR_MENUBAR, 30)
CHECK_VALUE(COLOR_DESKTOP, 1)
CHECK_VALUE(COLOR_3DFACE, 15)
CHECK_VALUE(COLOR_3DSHADOW, 16)
CHECK_VALUE(COLOR_3DHIGHLIGHT, 20)
CHECK_VALUE(COLOR_3DHILIGHT, 20)
CHECK_VALUE(COLOR_BTNHILIGHT, 20)
CHECK_VALUE(SND_SYNC, 0x0000)
CHECK_VALUE(SND_ASYNC, 0x0001)
CHECK_VALUE(SND_NODEFAULT, 0x0002)
CHECK_VALUE(SND_MEMORY, 0x0004)
CHECK_VALUE(SND_LOOP, 0x0008)
CHECK_VALUE(SND_NOSTOP, 0x0010)
CHECK_VALUE(SND_PURGE, 0x0040)
CHECK_VALUE(SND_APPLICATION, 0x0080)
CHECK_VALUE(SND_NOWAIT, 0x00002000)
CHECK_VALUE(SND_ALIAS, 0x00010000)
CHECK_VALUE(SND_ALIAS_ID, 0x00110000)
CHECK_VALUE(SND_FILENAME, 0x00020000)
CHECK_VALUE(SND_RESOURCE, 0x00040004)
CHECK_VALUE(SND_ALIAS_SYSTEMSTART, 0x5353)
CHECK_VALUE(IMAGE_BITMAP, 0)
CHECK_VALUE(IMAGE_ICON, 1)
CHECK_VALUE(IMAGE_CURSOR, 2)
CHECK_VALUE(LR_DEFAULTCOLOR, 0x0000)
CHECK_VALUE(LR_MONOCHROME, 0x0001)
CHECK_VALUE(LR_LOADFROMFILE, 0x0010)
CHECK_VALUE(LR_LOADTRANSPARENT, 0x0020)
CHECK_VALUE(LR_DEFAULTSIZE, 0x0040)
CHECK_VALUE(LR_LOADMAP3DCOLORS, 0x1000)
CHECK_VALUE(LR_CREATEDIBSECTION, 0x2000)
CHECK_VALUE(LR_SHARED, 0x8000)
CHECK_VALUE(GWLP_USERDATA, -21)
CHECK_VALUE(GWLP_WNDPROC, -4)
CHECK_VALUE(TIMERR_NOERROR, 0)
CHECK_VALUE(TIMERR_NOCANDO, 97)
CHECK_VALUE(MMSYSERR_NOERROR, 0)
CHECK_VALUE(TRANSPARENT, 1)
CHECK_VALUE(OPAQUE, 2)
CHECK_SIZE(byte, byte, 1)
CHECK_SIZE(int64, __int64, 8)
CHECK_SIZE(uint64, unsigned __int64, 8)
CHECK_SIZE(TIMECAPS, TIMECAPS, 8)

static int failures;

/* Records a failure and carries on, so one run reports every mismatch; the failures count later
   decides the exit code. */
static void Expect(int ok, const char *what)
{
    if (!ok) {
        printf("failed: %s\n", what);
        failures++;
    }
}

static int CompareBytes(const void *a, const void *b)
{
    /* Both bytes are promoted to int, so the difference lies in -255..255 and cannot overflow; it
       is negative when a sorts first. */
    return *(const byte *)a - *(const byte *)b;
}

/* A 3 x 2 24-bit .bmp: bottom row red, green, blue; top row white, black, grey. */
static BOOL WriteBitmapFile(const char *name)
{
    /* Each row holds 3 pixels of 3 bytes, padded from 9 to 12 because .bmp rows are multiples of 4
       bytes; rows are stored bottom first and each pixel is blue, green, red, so 0, 0, 255 is red. */
    static const byte pixels[2][12] = {
        {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0},
        {255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0},
    };
    BITMAPFILEHEADER bf;
    BITMAPINFOHEADER bi;
    FILE *f = fopen(name, "wb");
    BOOL ok;

    if (f == NULL)
        return FALSE;
    ZeroMemory(&bi, sizeof(bi));
    bi.biSize = sizeof(bi);
    bi.biWidth = 3;
    bi.biHeight = 2;
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    ZeroMemory(&bf, sizeof(bf));
    bf.bfType = 0x4D42;
    /* A 24-bit file has no colour table, so the pixels follow the two headers directly: 14 + 40 =
       54, and bfSize is 54 + 24 = 78. */
    bf.bfOffBits = sizeof(bf) + sizeof(bi);
    bf.bfSize = bf.bfOffBits + sizeof(pixels);
    /* The && chain stops at the first short write, but fclose still runs afterwards, so the file
       is closed whether or not the writes succeeded. */
    ok = fwrite(&bf, sizeof(bf), 1, f) == 1 && fwrite(&bi, sizeof(bi), 1, f) == 1 &&
         fwrite(pixels, sizeof(pixels), 1, f) == 1;
    return fclose(f) == 0 && ok;
}

static void LoadsBitmapFiles(void)
{
#ifdef __cplusplus
    /* The C and C++ builds use different file names. */
    const char *name = "classic-cpp-texture.bmp";
#else
    const char *name = "classic-texture.bmp";
#endif
    HBITMAP hBMP;
    BITMAP BMP;
    BITMAPINFO info;
    byte top[12];
    HDC hDC;
    HGDIOBJ old;

    Expect(WriteBitmapFile(name), "the bitmap file is written");
    /* LR_CREATEDIBSECTION keeps the file's own pixel layout in a DIB section, so bmBits points at
       readable bytes. */
    hBMP = (HBITMAP)LoadImage(GetModuleHandle(NULL), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
    Expect(hBMP != NULL, "LoadImage loads the file as a DIB section");
    if (hBMP == NULL)
        return;
    Expect(GetObject(hBMP, sizeof(BMP), &BMP) == sizeof(BMP), "GetObject describes it");
    Expect(BMP.bmWidth == 3 && BMP.bmHeight == 2 && BMP.bmBitsPixel == 24, "the file's size and depth");
    /* Byte 2 is the red of the first bottom pixel and byte 4 the green of the second, which checks
       both the row order and the blue-green-red order. */
    Expect(BMP.bmBits != NULL && ((byte *)BMP.bmBits)[2] == 255 && ((byte *)BMP.bmBits)[4] == 255,
           "its bits, bottom row first, blue green red");
    DeleteObject(hBMP);

    /* Without LR_CREATEDIBSECTION the image becomes a device-dependent bitmap, which can only be
       read back through GetDIBits. */
    hBMP = (HBITMAP)LoadImage(NULL, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    Expect(hBMP != NULL, "LoadImage loads the file as a device-dependent bitmap");
    if (hBMP == NULL)
        return;
    Expect(GetObject(hBMP, sizeof(BMP), &BMP) == sizeof(BMP) && BMP.bmWidth == 3 && BMP.bmBits == NULL,
           "a device-dependent bitmap has no bits of its own");
    /* A memory context compatible with the screen, which GetDIBits needs to convert the bitmap
       into the layout described by info. */
    hDC = CreateCompatibleDC(NULL);
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 3;
    /* A negative height asks for top-down bits; one scan line of 3 pixels at 24 bits fills exactly
       the 12-byte buffer. */
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    /* Scan lines count from the bottom, whichever way up the bits are asked for. */
    memset(top, 0x55, sizeof(top));
    Expect(GetDIBits(hDC, hBMP, 1, 1, top, &info, DIB_RGB_COLORS) == 1, "GetDIBits reads the top row, scan line 1");
    /* The grey is checked as a range, allowing for a display depth that rounds the 128. */
    Expect(top[0] == 255 && top[3] == 0 && top[6] > 100 && top[6] < 140, "white, black, grey");
    memset(top, 0x55, sizeof(top));
    Expect(GetDIBits(hDC, hBMP, 0, 1, top, &info, DIB_RGB_COLORS) == 1, "GetDIBits reads the bottom row, scan line 0");
    /* Bytes 2, 1 and 0 are the first pixel, red; byte 4 is the green of the second; bytes 6 and 8
       are the blue and red of the third. */
    Expect(top[2] == 255 && top[1] == 0 && top[4] == 255 && top[6] == 255 && top[8] == 0, "red, green, blue");
    /* SelectObject returns the previous object, which is put back before DeleteDC, so the bitmap
       is no longer selected when it is deleted. */
    old = SelectObject(hDC, hBMP);
    Expect(old != NULL, "the bitmap goes into a memory device context");
    SelectObject(hDC, old);
    DeleteDC(hDC);
    DeleteObject(hBMP);
    DeleteFile(name);
}

static void PlaysSounds(void)
{
    TIMECAPS caps;
    DWORD start = timeGetTime();

    /* With no sound name, PlaySound stops any sound that is playing and reports success. */
    Expect(PlaySound(NULL, NULL, 0), "PlaySound(NULL) stops the sound");
    Expect(!PlaySound("no such sound.wav", NULL, SND_FILENAME | SND_NODEFAULT | SND_SYNC),
           "a missing file without the default sound");
    Expect(PlaySound("no such sound.wav", NULL, SND_FILENAME | SND_NODEFAULT | SND_ASYNC),
           "an asynchronous sound is looked for after the call");
    Expect(PlaySound("no such sound.wav", NULL, SND_FILENAME | SND_ASYNC), "a missing file: the default sound");
    Expect(PlaySound("SystemStart", NULL, SND_ALIAS | SND_ASYNC), "a system sound");
    Expect(sndPlaySound(NULL, 0), "sndPlaySound(NULL) stops the sound");
    /* The minimum period must be at least 1 ms for timeBeginPeriod(1) to succeed; each
       timeBeginPeriod is paired with a matching timeEndPeriod. */
    Expect(timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR && caps.wPeriodMin >= 1, "timeGetDevCaps");
    Expect(timeBeginPeriod(1) == TIMERR_NOERROR && timeEndPeriod(1) == TIMERR_NOERROR, "timer periods");
    /* DWORD subtraction is unsigned, so the difference stays correct even if the millisecond
       counter wraps between the two readings. */
    Expect(timeGetTime() - start < 60000, "timeGetTime counts milliseconds");
    Expect(MessageBeep(MB_OK), "MessageBeep");
}

static void UsesTheCLibrary(void)
{
    byte *data = (byte *)malloc(16);
    int i;

    Expect(data != NULL, "malloc");
    if (data == NULL)
        return;
    /* A fixed seed gives the same 16 values on every run, so a qsort failure can be reproduced. */
    srand(1);
    for (i = 0; i < 16; i++)
        data[i] = (byte)(rand() % 256);
    /* The element size is 1, so CompareBytes receives pointers to single bytes. */
    qsort(data, 16, 1, CompareBytes);
    /* Checks each of the 15 neighbouring pairs; an unsorted array produces one failure for each
       pair that is out of order. */
    for (i = 1; i < 16; i++)
        Expect(data[i - 1] <= data[i], "qsort");
    memset(data, 0, 16);
    Expect(data[15] == 0 && abs(-3) == 3 && toupper('a') == 'A', "memset, abs, toupper");
#ifndef __cplusplus
    Expect(min(2, 3) == 2 && max(2, 3) == 3, "min and max");
#endif
    free(data);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    LARGE_INTEGER frequency, count;
    unsigned __int64 ticks;
    DWORD start = GetTickCount();
    RECT rect = {0, 0, 640, 480};
    HDC screen = GetDC(NULL);

    Expect(QueryPerformanceFrequency(&frequency) && QueryPerformanceCounter(&count), "the performance counter");
    /* QuadPart is signed; the copy into unsigned __int64 exercises that type. */
    ticks = (unsigned __int64)count.QuadPart;
    Expect(ticks > 0 && frequency.QuadPart > 0, "the counter runs");
    Expect(GetTickCount() - start < 60000, "GetTickCount counts milliseconds");
    /* AdjustWindowRectEx widens the rectangle by the frame, so a 640-pixel client area needs a
       wider window. */
    Expect(AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE) &&
               rect.right - rect.left > 640,
           "AdjustWindowRectEx adds the frame");
    Expect(GetSysColor(COLOR_WINDOW) != GetSysColor(COLOR_WINDOWTEXT), "the window and its text differ");
    Expect(GetSysColorBrush(COLOR_APPWORKSPACE) != NULL, "a system colour's brush");
    /* Converts 12 points to pixels: at 96 dots per inch, 12 * 96 / 72 = 16. */
    Expect(MulDiv(12, GetDeviceCaps(screen, LOGPIXELSY), 72) > 0, "MulDiv of a point size");
    ReleaseDC(NULL, screen);
    /* 15 / 2 = 7.5 rounds to 8 and -7.5 rounds to -8; dividing by zero makes MulDiv return -1. */
    Expect(MulDiv(3, 5, 2) == 8 && MulDiv(-3, 5, 2) == -8 && MulDiv(1, 1, 0) == -1, "MulDiv rounds half away from 0");
    /* A NULL mode with no flags returns to the mode stored in the registry. */
    Expect(ChangeDisplaySettings(NULL, 0) == DISP_CHANGE_SUCCESSFUL, "ChangeDisplaySettings(NULL) restores the mode");
    ShowCursor(TRUE);
    /* The result is not checked; only the call is made. */
    SetWindowLongPtr(NULL, GWLP_USERDATA, 0);
    gluPerspective(45.0, 4.0 / 3.0, 0.1, 100.0); /* no context: does nothing */
    /* With no context current, the check expects glGetError to answer GL_NO_ERROR. */
    Expect(glGetError() == GL_NO_ERROR, "GL without a context");
    UsesTheCLibrary();
    PlaysSounds();
    LoadsBitmapFiles();
    /* The message box appears only when something failed, so a passing run finishes without
       waiting for input. */
    if (failures)
        MessageBox(NULL, "The classic program's calls did not answer as they should.", "classic", MB_OK);
    printf("%d failed\n", failures);
    /* The process exits with 1 if any check failed and 0 otherwise. */
    return failures ? 1 : 0;
}
