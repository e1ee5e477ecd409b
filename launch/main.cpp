// Program entry of the setup.
#include <windows.h>

#include <memory>

#include "framework/application.h"
#include "launch/entry.h"
#include "launch/exit_codes.h"
#include "launch/relaunch.h"
#include "wizard/mainpas.h"

namespace {

// An installer is usually started, and elevated, from a downloads folder that
// may hold planted DLLs: load system DLLs from the system folder only.
// Looked up at run time, since systems without the call still run the setup.
void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

ExitCode RunWizard() {
  fw::Application.Initialize();
  fw::Application.SetTitle("Install");
  // The window (and the copy worker it holds) lives until the process ends.
  auto* form = new TfrmInstall();
  if (form->CreationFailure()) {
    // What was made of it goes before the box, which then has no window of ours under it.
    const fw::Failure failure = form->CreationFailure();
    delete form;
    fw::Application.HandleFailure(failure);
    return ExitCode::kWindowFailed;
  }
  frmInstall = form;
  fw::Application.Run(*frmInstall);
  return ExitCode::kWizardRan;
}

}  // namespace

int SetupMain() {
  RestrictDllSearchToSystemFolder();
  // Every failure of the probe and the hand-over is an exit code; memory
  // running out ends in the last-resort path (launch/allocation.cpp).
  return static_cast<int>(RunSetup([] { return RunWizard(); }));
}
