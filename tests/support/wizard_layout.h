// The wizard's layout as designed, checked against a real window: every
// control's class, parent, place, size, caption and visibility, the client
// size, and the picture and caption centred together, at a given resolution.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// Checks the window `wizard` (the welcome page, once shown) against the
// layout scaled to `pixelsPerInch`; failures are reported as test failures.
void ExpectWizardLayout(HWND wizard, int pixelsPerInch);

// Whether this session's screen is at `pixelsPerInch`: a case for a
// resolution runs in a session at it (support/at_resolution.sh, the ctest
// entries named for it).
::testing::AssertionResult SessionAt(int pixelsPerInch);

// The name of a case for a resolution, as the ctest entries select it: "_144dpi".
std::string ResolutionName(int pixelsPerInch);

}  // namespace testing_support
