#include "framework/apartment.h"

#include <objbase.h>

#include "framework/system_library.h"

namespace fw {

namespace {

const SystemLibrary& Ole32() {
  // Never freed: what joined the apartment keeps running ole32's code.
  static const SystemLibrary& ole32 = *new SystemLibrary(L"ole32.dll");
  return ole32;
}

}  // namespace

bool JoinSingleThreadedApartment() {
  const auto coInitializeEx = Ole32().Function<decltype(&::CoInitializeEx)>("CoInitializeEx");
  if (!coInitializeEx) return false;
  // Joined again on each call (S_FALSE), never left: the thread stays in the
  // apartment as the accessibility code leaves it. No OLE 1 DDE: the shell
  // would otherwise wait on window messages of programs long gone.
  return SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

HRESULT CreateComObject(REFCLSID type, DWORD context, REFIID wanted, void** object) {
  *object = nullptr;
  const auto coCreateInstance = Ole32().Function<decltype(&::CoCreateInstance)>("CoCreateInstance");
  return coCreateInstance ? coCreateInstance(type, nullptr, context, wanted, object) : CO_E_NOTINITIALIZED;
}

}  // namespace fw
