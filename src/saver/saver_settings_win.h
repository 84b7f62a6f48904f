// korvel.scr's settings: the scene script that the screensaver draws,
// chosen with the system's file dialog, or none, kept in korvel.ini.
#pragma once

#include <string>
#include <windows.h>

// The script chosen in the settings, a full path; empty when none is.
std::wstring ChosenSaverScript();

// The settings dialog, owned by owner if it is not null. OK keeps the
// choice; a choice that cannot be kept is told, and the dialog stays.
void ShowSaverSettings(HWND owner);
