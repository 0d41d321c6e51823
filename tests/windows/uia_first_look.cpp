// SPDX-License-Identifier: GPL-3.0-or-later
// What a Windows screen reader does first with a program's window: asks it for its UI Automation root
// (WM_GETOBJECT with UiaRootObjectId), which turns the program's accessibility on. For the Windows
// build's tests under Wine, beside the stand-in of UI Automation's core that records what follows.
// usage: uia_first_look.exe [TITLE]   (TILEROOTS by default); exit status 1 if no such window answers
#include <windows.h>

int wmain(int argc, wchar_t* argv[])
{
    const wchar_t* title = argc > 1 ? argv[1] : L"TILEROOTS";
    const HWND window = FindWindowW(nullptr, title);
    if (!window)
        return 1;
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(-25 /* UiaRootObjectId */),
                                             SMTO_ABORTIFHUNG, 5000, &answer);
    return sent ? 0 : 1;
}
