// A GIF89a animation of 8-bit pictures, written as the pictures come: each
// one is compressed and handed to the caller's sink at once, so that the
// memory a run takes stays the same however many pictures it has.
// Platform-free: korvel-sim writes the Surface with it, and it is tested,
// fuzzed and timed natively.
//
// The file: the palette as the global colour table, an endless loop (the
// NETSCAPE2.0 application extension), and for each picture its delay with
// the disposal "do not dispose", so that each picture after the first needs
// only the rectangle of the cells that changed since the one before (found
// by comparing it with the picture before). A picture with no change at all is a 1 x 1
// image of its top-left pixel, unchanged, which carries the picture's delay.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct GifColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Takes the next size bytes of the file, in order. Returns 0 when it took
// them all, else an error code of its own (a Windows error code, say), which
// stops the writing: the writer keeps it and every later call returns it.
using GifSink = uint32_t (*)(void* context, const uint8_t* bytes, size_t size);

// The whole factor by which a cell becomes an N x N square of pixels.
inline constexpr int32_t GIF_SCALE_MAX = 8;
// What the writer returns for a call that it refuses itself: arguments out of
// range, no animation started, a cell that names no colour of the palette.
// No sink may return it.
inline constexpr uint32_t GIF_REFUSED = 0xFFFFFFFFu;

// The animation being written. Fill it only through StartGif; the other
// fields are the writer's.
struct GifAnimation {
    GifSink sink = nullptr;
    void* context = nullptr;
    // 0, or what stopped the writing: the sink's code or GIF_REFUSED.
    uint32_t error = GIF_REFUSED;
    int32_t width = 0; // in cells
    int32_t height = 0;
    int32_t scale = 1;
    int32_t colours = 0;
    uint16_t delay = 0;
    uint8_t codeSize = 2; // the LZW minimum code size

    // The picture last written, cell for cell. While known is false the next
    // picture is written whole; StartGif clears it, and a caller may clear
    // it to have any picture written whole.
    bool known = false;
    std::vector<uint8_t> previous;

    // The LZW string table: child[code * table size + pixel] is the code of
    // that string extended by that pixel, 0 for none yet; slotOf[code] is
    // where the code stands in child, so that a reset clears only those.
    std::vector<uint16_t> child;
    std::vector<uint32_t> slotOf;
    int32_t prefix = -1; // the code of the string matched so far, -1 none
    uint16_t nextCode = 0;
    uint8_t codeWidth = 0;
    uint32_t bits = 0; // codes not yet whole bytes, lowest bit first
    int32_t bitCount = 0;
    // The data sub-block being filled: its size byte, then up to 255 bytes.
    std::array<uint8_t, 256> block = {};
    int32_t blockLength = 0;
    // Bytes on their way to the sink.
    std::vector<uint8_t> out;
    size_t outLength = 0;
};

// Starts an animation of width x height cells, each a scale x scale square
// of pixels (scale 1 to GIF_SCALE_MAX; the picture at most 65535 pixels a
// side), with colours entries of palette (1 to 256) as its colours and each
// picture shown for delay hundredths of a second, looping for ever. Writes
// the file's head through sink. Returns 0, GIF_REFUSED for arguments out of
// range, or the sink's error.
uint32_t StartGif(GifAnimation& gif, int32_t width, int32_t height, int32_t scale, const GifColor* palette,
    int32_t colours, uint16_t delay, GifSink sink, void* context);

// Writes cells (width x height, rows stride bytes apart, each a palette
// index) as the next picture, and hands its bytes to the sink before it
// returns. Returns 0, the error that stopped the writing before, the sink's
// error, or GIF_REFUSED when a cell names no colour of the palette: that
// picture is then left out, and the animation goes on as it was.
uint32_t AddGifPicture(GifAnimation& gif, const uint8_t* cells, int32_t stride);

// Writes the trailer, ends the animation and lets its memory go. Returns 0
// when every byte reached the sink, else the error that stopped the writing.
uint32_t FinishGif(GifAnimation& gif);
