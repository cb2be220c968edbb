#include "framework/DuiActionServices.h"

namespace {

// Set once by the dialog side at start-up; read on the window thread only.
IDuiActionServices* g_pActionServices = nullptr;

}  // namespace

void SetDuiActionServices(IDuiActionServices* pServices)
{
    g_pActionServices = pServices;
}

IDuiActionServices* GetDuiActionServices()
{
    return g_pActionServices;
}
