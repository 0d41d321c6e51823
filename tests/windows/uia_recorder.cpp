// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for Windows' UI Automation core (uiautomationcore.dll), for the Windows build's tests under
// Wine: it says that a client listens, as when a screen reader runs, and writes down what the program
// raises for screen readers, one line each, with the name and control type of the element it raises it
// on, as a screen reader would read them:
//   root NAME                           the window was asked for its UI Automation root
//   focus CONTROLTYPE NAME              the focus moved to that element
//   text CONTROLTYPE NAME               the text of that element changed
//   event ID CONTROLTYPE NAME           any other event
//   property ID CONTROLTYPE NAME        a property changed
//   notification TEXT                   a notification, which screen readers say
// The lines go to the file named by TILEROOTS_UIA_RECORD, appended one at a time; nothing is written
// without it. Installed as a native override in a test's own Wine prefix, never shipped.
#include <ole2.h>
#include <uiautomationcore.h>
#include <windows.h>

#include <string>

namespace {

constexpr long kRootObjectId = -25;            // UiaRootObjectId
constexpr int kNameProperty = 30005;           // UIA_NamePropertyId
constexpr int kControlTypeProperty = 30003;    // UIA_ControlTypePropertyId
constexpr int kFocusChangedEvent = 20005;      // UIA_AutomationFocusChangedEventId
constexpr int kTextChangedEvent = 20015;       // UIA_Text_TextChangedEventId

std::string utf8(const wchar_t* text, int length = -1)
{
    if (!text)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    if (length < 0 && !out.empty())
        out.pop_back();  // the terminating zero
    return out;
}

/// Appends one line to the record.
void record(const std::string& line)
{
    wchar_t path[MAX_PATH];
    if (!GetEnvironmentVariableW(L"TILEROOTS_UIA_RECORD", path, MAX_PATH))
        return;
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

/// "CONTROLTYPE NAME" of an element, as a screen reader asks the program for them.
std::string element(IRawElementProviderSimple* provider)
{
    if (!provider)
        return "0 ";
    std::string out;
    VARIANT v;
    VariantInit(&v);
    out += provider->GetPropertyValue(kControlTypeProperty, &v) == S_OK && v.vt == VT_I4 ? std::to_string(v.lVal) : "0";
    VariantClear(&v);
    out += ' ';
    if (provider->GetPropertyValue(kNameProperty, &v) == S_OK && v.vt == VT_BSTR)
        out += utf8(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal)));
    VariantClear(&v);
    return out;
}

} // namespace

extern "C" {

__declspec(dllexport) BOOL WINAPI UiaClientsAreListening()
{
    return TRUE;
}

__declspec(dllexport) LRESULT WINAPI UiaReturnRawElementProvider(HWND, WPARAM, LPARAM lParam,
                                                                 IRawElementProviderSimple* provider)
{
    if (static_cast<long>(lParam) == kRootObjectId)
        record("root " + element(provider).substr(element(provider).find(' ') + 1));
    return 0;
}

__declspec(dllexport) HRESULT WINAPI UiaHostProviderFromHwnd(HWND, IRawElementProviderSimple** provider)
{
    if (!provider)
        return E_INVALIDARG;
    *provider = nullptr;
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI UiaRaiseAutomationEvent(IRawElementProviderSimple* provider, int id)
{
    if (id == kFocusChangedEvent)
        record("focus " + element(provider));
    else if (id == kTextChangedEvent)
        record("text " + element(provider));
    else
        record("event " + std::to_string(id) + ' ' + element(provider));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI UiaRaiseAutomationPropertyChangedEvent(IRawElementProviderSimple* provider, int id,
                                                                            VARIANT, VARIANT)
{
    record("property " + std::to_string(id) + ' ' + element(provider));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI UiaRaiseNotificationEvent(IRawElementProviderSimple*, int, int, BSTR text, BSTR)
{
    record("notification " + utf8(text, text ? static_cast<int>(SysStringLen(text)) : 0));
    return S_OK;
}

} // extern "C"
