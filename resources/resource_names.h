// Names of the setup's resources, shared by the resource script and the code.
#pragma once

#define IDI_SETUP_WINDOW "MAINICON"
#define IDI_SETUP_PICTURE "PLUGICON"
