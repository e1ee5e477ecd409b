// What the plug-in consists of: its files, named relative to the host's folder.
#pragma once

#include "framework/string_list.h"

// The plug-in's files, each beginning with a backslash. Entry i (from 1) is
// written from the payload resource "file" + i. Filled once at window creation.
extern fw::TStringList PluginFiles;

// Appends the plug-in's files to PluginFiles.
void FillPluginFiles();
