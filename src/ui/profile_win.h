// korvel.ini, the one profile file of Korvel's programs (the window's
// position, the screensaver's script): in the Windows folder where the
// system lets a program write there, else in the user's own folder.
#pragma once

#include <string>
#include <windows.h>

// The profile file in the Windows folder. A bare name, so the system keeps
// it in the Windows directory; tests name another file.
extern const char* ProfileFileName;
// The folder of the user's own korvel.ini (the wide calls, as a user's
// folder may be named outside the ANSI code page): where the system refuses
// to write the file above (a 64-bit program of a user without administrator
// rights), a value is kept there and read from there while it holds one.
// nullptr: %LOCALAPPDATA%\Korvel, created when first written.
extern const wchar_t* LocalProfileFolder;

// The folder of the user's own korvel.ini and the file, empty if the system
// knows no such folder.
std::wstring LocalProfileFolderPath();
std::wstring LocalProfilePath();

// A text value: from the user's own file where that holds the key, else from
// the Windows folder's. False when neither holds it, or it is empty.
bool ReadProfileText(const wchar_t* section, const wchar_t* key, std::wstring& value);

// Keeps a text value, or with value null removes the key, as the position is
// kept: in the Windows folder's file, or where the system refuses that, in
// the user's own, and the copy in the other file goes, so that the one read
// is the one written last. Characters that the ANSI code page lacks make the
// file UTF-16 first, which the profile calls keep as it is. 0 done, else the
// Windows error code.
DWORD WriteProfileText(const wchar_t* section, const wchar_t* key, const wchar_t* value);
