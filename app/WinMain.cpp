// The program's entry: the one application object and the platform's start-up routine.
#include <windows.h>

#include "app/DelayLoadedLibraries.h"
#include "app/MorvelTavrin.h"
#include "platform/StartTrace.h"

CMorvelTavrinApp theApp;

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nCmdShow)
{
    CStartTrace::Mark(kStartEntry);
    if (auto missing = CDelayLoadCheck::Find(DelayLoadedLibraries(), CDelayLoadCheck::LoaderFolders()))
        return CDelayLoadCheck::Report(*missing);
    return WinAppMain(hInstance, nCmdShow);
}
