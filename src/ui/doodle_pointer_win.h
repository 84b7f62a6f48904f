// The pointer while doodling: a ring as wide as the pen's (or the eraser's)
// stroke at the view's factor, around a dot on the point that the stroke
// follows; a cross where the stroke is too thin for a ring to show.
#pragma once

#include <cstdint>
#include <windows.h>

// Sets the pointer for a stroke diameter pixels wide.
void ShowStrokePointer(int32_t diameter);
