// The question the wizard asks when another program uses the plug-in file,
// and the programs the system can name for it.
#pragma once

#include "framework/string_list.h"
#include "framework/text.h"

// The question's text for the file `file` used by `programs`, the names the
// system gives (none when it cannot tell: then the host is named).
fw::String FileInUseQuestion(const char* file, const fw::TStringList& programs);

// The question's text for the host folder `folder`, held by another program
// without sharing (which the system cannot name).
fw::String FolderInUseQuestion(const char* folder);

// The names of the programs that have `file` open or loaded, as the Restart
// Manager gives them (rstrtmgr.dll from the system folder, loaded only for
// this); none when it cannot tell.
fw::TStringList ProgramsUsingFile(const char* file);
