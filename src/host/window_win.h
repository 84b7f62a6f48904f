// The window procedure and the application's handler chain: one handler per
// message id, newest registration first, run before the built-in handling.
#pragma once

#include <cstdint>
#include <windows.h>

#include "host/input_ring.h"

using MessageHandler = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct HandlerNode {
    UINT message;
    MessageHandler handler;
    HandlerNode* next;
};

void AddMessageHandler(UINT message, MessageHandler handler);
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The head of the handler chain, null until the first registration. Nodes are
// never removed or freed.
extern HandlerNode* HandlerChain;

// The input queues that WndProc fills: key bytes (arrow keys, Delete and typed
// characters) and left and right button presses.
extern InputRing<uint8_t> KeyQueue;
extern InputRing<MouseState> ClickQueue;

void ClearKeys();
// Offered to applications: Korvel reads no keys of its own.
// Pumps once; then the next key byte, or 0 when there is none.
int GetKey();
// Offered to applications: Korvel never waits for a key.
// Pumps until a key byte is queued, and takes it.
int WaitKey();
// 1 when a key byte is queued. Does not pump.
int KeyAvailable();
void ClearClicks();
// Offered to applications: the doodle pen follows the button messages instead.
// Pumps until a press is queued, and takes it.
MouseState WaitClick();
// 1 when a press is queued. Does not pump.
int ClickAvailable();
// Offered to applications: the doodle pen takes the mouse from its messages.
// The cell under the cursor now (it may lie outside the Surface) and the
// buttons held now.
MouseState PollMouse();
