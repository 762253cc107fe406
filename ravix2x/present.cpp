// The front buffer in the window the board was opened on, through the platform's GDI. On the host
// the platform is the program's own stand-in services, found when the program is loaded; a
// program without them shows nothing.
#include <windows.h>

#include <algorithm>

#include "board.h"

#ifndef _WIN32
#pragma weak GetClientRect
#pragma weak GetDC
#pragma weak ReleaseDC
#pragma weak SetDIBitsToDevice
#endif

namespace rvx {

static bool haveWindowServices()
{
#ifdef _WIN32
    return true;
#else
    return GetClientRect && GetDC && ReleaseDC && SetDIBitsToDevice;
#endif
}

void showImage(void *window, const uint16_t *rows)
{
    HWND hwnd = static_cast<HWND>(window);
    RECT client;
    if (!hwnd || !rows || !haveWindowServices() || !GetClientRect(hwnd, &client))
        return;
    const LONG width = std::min<LONG>(client.right, kWidth), height = std::min<LONG>(client.bottom, kHeight);
    if (width <= 0 || height <= 0)
        return;
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    // The board's rows as an image as wide as a row's stride: 16-bit pixels with bit fields.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = kStrideWords;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
    SetDIBitsToDevice(dc, 0, client.bottom - height, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), rows,
                      reinterpret_cast<const BITMAPINFO *>(&info), DIB_RGB_COLORS);
    ReleaseDC(hwnd, dc);
}

} // namespace rvx
