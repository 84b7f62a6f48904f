// The window procedure and the application's handler chain: one handler per
// message id, newest registration first, run before the built-in handling.
#pragma once

#include <cstdint>
#include <windows.h>

using MessageHandler = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct HandlerNode {
    UINT message;
    MessageHandler handler;
    HandlerNode* next;
};

void AddMessageHandler(UINT message, MessageHandler handler);
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
