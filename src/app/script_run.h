// Running the scene script: each line the reader and parser give
// (script/scene_script.h) drawn through the primitives into the Surface.
#pragma once

#include <cstdint>

#include "script/scene_script.h"

// The script that LoadSceneScript runs: "init.txt" in the current directory;
// korvel-sim names another with --script.
extern const char* ScriptFileName;
// A full path read in its place when set: the screensaver's script lies beside
// it, in a folder whose name may be in any script and of any length.
extern const wchar_t* ScriptFilePath;

// Runs the script ScriptFilePath, or ScriptFileName, then sets the pen width
// back to 0. Returns 1 if the file could be opened, 0 if not (nothing changes).
int32_t LoadSceneScript();

// Executes one parsed line with its field count. A line whose count its
// command does not accept, or whose colour is outside 0..3, does nothing.
void RunScriptCommand(const ScriptLine& line, int32_t count);
