// The texts the wizard shows on its pages.
#pragma once

inline constexpr char kWelcomeText[] =
    "Welcome to the \"Kelvara V1.5\" Setup program. This program will install \"Kelvara V1.5\" on "
    "your computer. Click Next to continue or Cancel to quit from Setup program.";

// Begins with two blanks and has two before "find": both widen the gaps there.
inline constexpr char kWarningText[] =
    "  \"Kelvara V1.5\" is a plugin and it require program \"Brisvale\". If \"Brisvale\" is not "
    "installed on your computer or if you have old version of this program you can not install "
    "\"Kelvara V1.5\". If you want to continue installation you must download and install program - "
    "\"Brisvale\". That program has size about 1.5 Mb and you can  find it on Quillmere homepage. "
    "Also you can directly download it if you press to the following button.";

inline constexpr char kCopyText[] = "Files copy to selected disk.";

inline constexpr char kFinishText[] =
    "Setup has finished installing the application on your computer. You may launch program "
    "\"Brisvale\" and run installed plugin \"Kelvara V1.5\" from menu\\Plug-ins. Click Finish to "
    "continue.";

inline constexpr char kNeedRightsText[] = "Please launch the setup program with administrator's rights.";

// The host folder is reached through a link others can change: launching the
// setup otherwise would not help.
inline constexpr char kLinkRefusedText[] =
    "The folder of program \"Brisvale\" is reached through a link that other users can change, so Setup "
    "program will not write there.";

// The elevated setup may not open the host folder.
inline constexpr char kFolderNotOpenedText[] =
    "Setup program may not open the folder of program \"Brisvale\", even with administrator's rights.";
