// The calling thread's place in COM, for the shell calls that may need it.
#pragma once

#include <windows.h>

namespace fw {

// Joins the calling thread to a single-threaded apartment, for the rest of
// the process's life, with ole32 from the system folder. The shell's
// execution functions may hand a verb or an address to an extension that COM
// starts, and their documentation asks for COM to be started on the calling
// thread first. True when the thread is in such an apartment (already or
// now); false when COM could not be had or the thread is multi-threaded.
bool JoinSingleThreadedApartment();

// CoCreateInstance from the same ole32, on a thread that joined an apartment;
// CO_E_NOTINITIALIZED when ole32 could not be had.
HRESULT CreateComObject(REFCLSID type, DWORD context, REFIID wanted, void** object);

}  // namespace fw
