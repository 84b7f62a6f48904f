// The Surface as korvel-sim's --gif animation, through the GIF writer: each
// picture goes into the animation's new file as it comes, so that the memory
// a run takes stays the same however many pictures it has.
#pragma once

#include <cstdint>
#include <windows.h>

#include "files/whole_file_win.h"

// Starts the animation in file, as StartSurfacePicture started it: the
// Surface's size, each cell scale x scale pixels, the colour table as the
// palette, each picture shown for delay hundredths of a second, looping for
// ever. Writes the file's head. 0 or the Windows error code.
DWORD StartSurfaceGif(WholeFile& file, uint16_t delay, uint32_t scale);
// Writes the Surface as it is now as the next picture: the rectangle of the
// cells that changed since the one before. 0 or the Windows error code,
// which ends the run.
DWORD AddSurfaceGifPicture();
// Ends the animation and puts file in its target's place as WriteSurfacePng
// puts its picture: on a failure before that last step the new file is
// removed and the target is as it was; when the last step fails, the
// finished animation is kept and named in file.kept. 0 or the Windows error
// code.
DWORD FinishSurfaceGif(WholeFile& file);
