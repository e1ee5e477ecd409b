// The wizard's layout as designed, checked against a real window: every
// control's class, parent, place, size, caption and visibility, the client
// size, and the picture and caption centred together, at a given resolution.
#pragma once

#include <windows.h>

namespace testing_support {

// Checks the window `wizard` (the welcome page, once shown) against the
// layout scaled to `pixelsPerInch`; failures are reported as test failures.
void ExpectWizardLayout(HWND wizard, int pixelsPerInch);

// Sets the screen resolution that Wine gives programs started from now on
// (the user's LogPixels), and puts the default back when it goes.
class ScreenResolutionSetting {
 public:
  explicit ScreenResolutionSetting(int pixelsPerInch);
  ~ScreenResolutionSetting();
  ScreenResolutionSetting(const ScreenResolutionSetting&) = delete;
  ScreenResolutionSetting& operator=(const ScreenResolutionSetting&) = delete;
};

}  // namespace testing_support
