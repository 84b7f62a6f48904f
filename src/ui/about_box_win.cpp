// The about box has nothing to set: it only has to go away on OK.
#include "ui/about_box_win.h"

#include "res/resource_ids.h"

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Only OK (its click or Enter) and closing end the box; Escape's cancel
    // command leaves it open.
    if (message == WM_CLOSE || (message == WM_COMMAND && wParam == ID_ABOUT_OK))
        EndDialog(dialog, 0);
    return 0;
}
