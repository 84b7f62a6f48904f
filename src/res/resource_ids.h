// The names and ids of the program's resources, shared by korvel.rc and the
// code that loads them. Macros, since the resource compiler reads this file
// too; the names are narrow literals, L"" NAME gives the wide form.
#pragma once

#define ICON_PROGRAM "ICON_1"
#define DIALOG_ABOUT "DIALOG_1"
// The about box's OK button: the id of the standard OK command, so that Enter
// on the default button sends the same command as a click.
#define ID_ABOUT_OK 1

// korvel.scr's settings: the scene script that the screensaver draws.
#define DIALOG_SAVER_SETTINGS "SAVER_SETTINGS"
#define ID_SAVER_SCRIPT 101
#define ID_SAVER_SCRIPT_NOTE 102
#define ID_SAVER_CHOOSE 103
#define ID_SAVER_NONE 104
#define ID_SAVER_ABOUT 105
