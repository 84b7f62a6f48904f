// korvel.exe's application main, which WinMain calls once the window and the
// Surface are there.
#pragma once

// Shows the window, extends its system menu, builds the world and runs the
// frame loop, paced at 30 ms. It does not return; the process ends in a pump.
void AppMain();
