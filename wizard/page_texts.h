// The texts the wizard shows on its pages.
#pragma once

inline constexpr char kWelcomeText[] =
    "Welcome to the \"Kelvara V1.5\" Setup program. This program will install \"Kelvara V1.5\" on "
    "your computer. Click Next to continue or Cancel to quit from Setup program.";
