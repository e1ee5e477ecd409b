#include "wizard/plugin_info.h"

// Created empty when the program starts, freed when it ends.
fw::TStringList PluginFiles;

void FillPluginFiles() { PluginFiles.Add("\\Kelvmark.plgn"); }
