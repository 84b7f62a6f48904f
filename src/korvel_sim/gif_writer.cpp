// The GIF writer: the file's blocks as GIF89a lays them out, and the
// pictures' pixels through variable-width LZW of up to 12-bit codes.
#include "korvel_sim/gif_writer.h"

#include <algorithm>
#include <cstring>

#include "geometry/geometry.h"

namespace {

// 12-bit codes: the string table holds 4096 of them.
constexpr uint32_t LZW_CODES = 4096;
constexpr uint8_t LZW_WIDTH_MAX = 12;
constexpr int64_t GIF_SIDE_MAX = 65535;
// Bytes gathered before a call of the sink; a picture's last ones go at its end.
constexpr size_t OUT_BYTES = 16384;
constexpr uint8_t SUB_BLOCK_MAX = 255;

// The colour table holds 2^bits entries, bits 1 to 8, the palette and black after it.
int32_t TableBits(int32_t colours)
{
    int32_t bits = 1;
    while ((1 << bits) < colours)
        ++bits;
    return bits;
}

void Flush(GifAnimation& gif)
{
    if (gif.error == 0 && gif.outLength > 0)
        gif.error = gif.sink(gif.context, gif.out.data(), gif.outLength);
    gif.outLength = 0;
}

void Put(GifAnimation& gif, uint8_t byte)
{
    gif.out[gif.outLength++] = byte;
    if (gif.outLength == gif.out.size())
        Flush(gif);
}

void Put16(GifAnimation& gif, uint32_t value)
{
    Put(gif, static_cast<uint8_t>(value & 0xFF));
    Put(gif, static_cast<uint8_t>(value >> 8 & 0xFF));
}

void PutBytes(GifAnimation& gif, const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        Put(gif, bytes[i]);
}

uint16_t ClearCode(const GifAnimation& gif)
{
    return static_cast<uint16_t>(1u << gif.codeSize);
}

// The image data's bytes go out in sub-blocks of at most 255, each after
// its size.
void PutDataByte(GifAnimation& gif, uint8_t byte)
{
    gif.block[static_cast<size_t>(++gif.blockLength)] = byte;
    if (gif.blockLength == SUB_BLOCK_MAX) {
        gif.block[0] = SUB_BLOCK_MAX;
        PutBytes(gif, gif.block.data(), size_t{SUB_BLOCK_MAX} + 1);
        gif.blockLength = 0;
    }
}

void PutCode(GifAnimation& gif, uint32_t code)
{
    gif.bits |= code << gif.bitCount;
    gif.bitCount += gif.codeWidth;
    while (gif.bitCount >= 8) {
        PutDataByte(gif, static_cast<uint8_t>(gif.bits & 0xFF));
        gif.bits >>= 8;
        gif.bitCount -= 8;
    }
}

// Back to the table after a clear code: the pixels alone, codes one bit
// wider than the minimum code size.
void ResetTable(GifAnimation& gif)
{
    const auto first = static_cast<uint16_t>(ClearCode(gif) + 2);
    for (uint32_t code = first; code < gif.nextCode; ++code)
        gif.child[gif.slotOf[code]] = 0;
    gif.nextCode = first;
    gif.codeWidth = static_cast<uint8_t>(gif.codeSize + 1);
}

void StartCodes(GifAnimation& gif)
{
    Put(gif, gif.codeSize);
    gif.bits = 0;
    gif.bitCount = 0;
    gif.blockLength = 0;
    gif.prefix = -1;
    PutCode(gif, ClearCode(gif));
}

void PutPixel(GifAnimation& gif, uint8_t pixel, int32_t tableBits)
{
    if (gif.prefix < 0) {
        gif.prefix = pixel;
        return;
    }
    const uint32_t slot = static_cast<uint32_t>(gif.prefix) << tableBits | pixel;
    const uint16_t longer = gif.child[slot];
    if (longer != 0) {
        gif.prefix = longer;
        return;
    }
    PutCode(gif, static_cast<uint32_t>(gif.prefix));
    if (gif.nextCode < LZW_CODES) {
        gif.child[slot] = gif.nextCode;
        gif.slotOf[gif.nextCode] = slot;
        // The decoder adds each string one code later than the encoder, so
        // both reach a code that needs one bit more before the next one read.
        if (gif.nextCode == 1u << gif.codeWidth && gif.codeWidth < LZW_WIDTH_MAX)
            ++gif.codeWidth;
        ++gif.nextCode;
    } else {
        // The table is full: start it again rather than go on with strings
        // that no longer fit the picture.
        PutCode(gif, ClearCode(gif));
        ResetTable(gif);
    }
    gif.prefix = pixel;
}

void EndCodes(GifAnimation& gif)
{
    if (gif.prefix >= 0)
        PutCode(gif, static_cast<uint32_t>(gif.prefix));
    // The decoder adds a string for the code just read, as if one more
    // pixel followed, and reads the end code at the width that gives.
    if (gif.prefix >= 0 && gif.nextCode == 1u << gif.codeWidth && gif.codeWidth < LZW_WIDTH_MAX)
        ++gif.codeWidth;
    PutCode(gif, ClearCode(gif) + 1u); // end of information
    if (gif.bitCount > 0)
        PutDataByte(gif, static_cast<uint8_t>(gif.bits & 0xFF));
    if (gif.blockLength > 0) {
        gif.block[0] = static_cast<uint8_t>(gif.blockLength);
        PutBytes(gif, gif.block.data(), static_cast<size_t>(gif.blockLength) + 1);
    }
    Put(gif, 0); // the block terminator
    ResetTable(gif);
}

// The smallest rectangle of the cells that differ from the picture before;
// empty (right 0) when none does.
CellRect ChangedRect(const GifAnimation& gif, const uint8_t* cells, int32_t stride)
{
    CellRect changed = {gif.width, gif.height, 0, 0};
    const auto width = static_cast<size_t>(gif.width);
    for (int32_t y = 0; y < gif.height; ++y) {
        const uint8_t* row = cells + static_cast<ptrdiff_t>(y) * stride;
        const uint8_t* kept = gif.previous.data() + static_cast<size_t>(y) * width;
        if (std::memcmp(row, kept, width) == 0)
            continue;
        int32_t left = 0;
        while (row[left] == kept[left])
            ++left;
        int32_t right = gif.width;
        while (row[right - 1] == kept[right - 1])
            --right;
        changed.left = std::min(changed.left, left);
        changed.right = std::max(changed.right, right);
        changed.top = std::min(changed.top, y);
        changed.bottom = y + 1;
    }
    return changed;
}

// Whether every cell of the rectangle names a colour of the palette: any
// other value would be read as one of the LZW's own codes.
bool InPalette(const GifAnimation& gif, const uint8_t* cells, int32_t stride, const CellRect& rect)
{
    uint8_t highest = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = cells + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = rect.left; x < rect.right; ++x)
            highest = std::max(highest, row[x]);
    }
    return highest < gif.colours;
}

// The picture's delay, left in place for the next one to draw over.
void PutGraphicControl(GifAnimation& gif)
{
    constexpr uint8_t DISPOSE_NOT = 1 << 2;
    const uint8_t head[] = {0x21, 0xF9, 4, DISPOSE_NOT};
    PutBytes(gif, head, sizeof head);
    Put16(gif, gif.delay);
    Put(gif, 0); // no transparent colour
    Put(gif, 0);
}

// An image descriptor of pixels, with no colour table of its own.
void PutImageDescriptor(GifAnimation& gif, uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    Put(gif, 0x2C);
    Put16(gif, left);
    Put16(gif, top);
    Put16(gif, width);
    Put16(gif, height);
    Put(gif, 0);
}

void PutRect(GifAnimation& gif, const uint8_t* cells, int32_t stride, const CellRect& rect)
{
    const int32_t scale = gif.scale;
    const auto s = static_cast<uint32_t>(scale);
    PutImageDescriptor(gif, static_cast<uint32_t>(rect.left) * s, static_cast<uint32_t>(rect.top) * s,
        static_cast<uint32_t>(rect.right - rect.left) * s, static_cast<uint32_t>(rect.bottom - rect.top) * s);
    const int32_t tableBits = TableBits(gif.colours);
    StartCodes(gif);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = cells + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t again = 0; again < scale; ++again)
            for (int32_t x = rect.left; x < rect.right; ++x)
                for (int32_t k = 0; k < scale; ++k)
                    PutPixel(gif, row[x], tableBits);
    }
    EndCodes(gif);
}

} // namespace

uint32_t StartGif(GifAnimation& gif, int32_t width, int32_t height, int32_t scale, const GifColor* palette,
    int32_t colours, uint16_t delay, GifSink sink, void* context)
{
    gif = GifAnimation{};
    if (width < 1 || height < 1 || scale < 1 || scale > GIF_SCALE_MAX ||
        int64_t{width} * scale > GIF_SIDE_MAX || int64_t{height} * scale > GIF_SIDE_MAX ||
        palette == nullptr || colours < 1 || colours > 256 || sink == nullptr)
        return GIF_REFUSED;
    gif.sink = sink;
    gif.context = context;
    gif.error = 0;
    gif.width = width;
    gif.height = height;
    gif.scale = scale;
    gif.colours = colours;
    gif.delay = delay;
    const int32_t tableBits = TableBits(colours);
    gif.codeSize = static_cast<uint8_t>(std::max(2, tableBits));
    gif.previous.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    gif.child.assign(size_t{LZW_CODES} << tableBits, 0);
    gif.slotOf.assign(LZW_CODES, 0);
    gif.out.assign(OUT_BYTES, 0);
    gif.nextCode = static_cast<uint16_t>(ClearCode(gif) + 2);
    ResetTable(gif);

    const uint8_t signature[] = {'G', 'I', 'F', '8', '9', 'a'};
    PutBytes(gif, signature, sizeof signature);
    // The logical screen: its size, a global colour table, 8 bits a primary.
    Put16(gif, static_cast<uint32_t>(width * scale));
    Put16(gif, static_cast<uint32_t>(height * scale));
    Put(gif, static_cast<uint8_t>(0x80 | 7 << 4 | (tableBits - 1)));
    Put(gif, 0); // background colour
    Put(gif, 0); // square pixels
    for (int32_t i = 0; i < 1 << tableBits; ++i) {
        const GifColor colour = i < colours ? palette[i] : GifColor{0, 0, 0};
        Put(gif, colour.red);
        Put(gif, colour.green);
        Put(gif, colour.blue);
    }
    // Netscape's loop: sub-block 1 holds the loop count, 0 for ever.
    const uint8_t loop[] = {
        0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    PutBytes(gif, loop, sizeof loop);
    Flush(gif);
    return gif.error;
}

uint32_t AddGifPicture(GifAnimation& gif, const uint8_t* cells, int32_t stride)
{
    if (gif.error != 0)
        return gif.error;
    if (cells == nullptr || stride < gif.width)
        return GIF_REFUSED;
    const CellRect rect = gif.known ? ChangedRect(gif, cells, stride) : CellRect{0, 0, gif.width, gif.height};
    if (rect.right == 0) {
        // Nothing changed: one pixel drawn as it is carries the delay.
        PutGraphicControl(gif);
        PutImageDescriptor(gif, 0, 0, 1, 1);
        StartCodes(gif);
        PutPixel(gif, gif.previous[0], TableBits(gif.colours));
        EndCodes(gif);
    } else {
        if (!InPalette(gif, cells, stride, rect))
            return GIF_REFUSED;
        PutGraphicControl(gif);
        PutRect(gif, cells, stride, rect);
        const auto width = static_cast<size_t>(gif.width);
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            std::memcpy(gif.previous.data() + static_cast<size_t>(y) * width,
                cells + static_cast<ptrdiff_t>(y) * stride, width);
        gif.known = true;
    }
    Flush(gif);
    return gif.error;
}

uint32_t FinishGif(GifAnimation& gif)
{
    if (gif.error == 0) {
        Put(gif, 0x3B); // the trailer
        Flush(gif);
    }
    const uint32_t error = gif.error;
    gif = GifAnimation{};
    return error;
}
