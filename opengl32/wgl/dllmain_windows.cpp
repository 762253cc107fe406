// The DLL's entry on Windows.

#include "wgl.h"

namespace __gnu_cxx {
void __freeres() throw();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    const BOOL result = __wglDllEntry(instance, reason);
    // Freed by FreeLibrary (not at the process's end): the C++ run-time linked into the DLL
    // gives back what it took at load (its reserve for exception objects), else kept for good.
    if (reason == DLL_PROCESS_DETACH && !reserved) __gnu_cxx::__freeres();
    return result;
}
