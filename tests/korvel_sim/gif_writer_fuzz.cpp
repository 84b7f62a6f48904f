// Fuzz target for the GIF writer: the input picks a size, a scale, a
// palette, a delay, a row stride and a sink that may fail, then draws cells,
// boxes and noise (cells outside the palette too) between pictures. The
// writer's results must follow the rules (a picture with a cell outside the
// palette refused, a failed sink's code from then on and no more calls of
// it), and the bytes must be a well-formed GIF whose every block is where it
// belongs and whose pictures, decoded and drawn over each other, are the
// pictures written.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "korvel_sim/gif_writer.h"

namespace {

// Aborts rather than asserts, so a broken rule stops the fuzzer in every build, NDEBUG or not.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// The fuzzer's bytes, taken in order. Past the end each read gives 0, so an input of any length,
// even an empty one, still makes a complete run.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint32_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word() { return byte() | byte() << 8; }
};

constexpr uint32_t SINK_FAILED = 5;

struct Sink {
    std::vector<uint8_t> bytes;
    int failAt = 0; // 0 never
    int calls = 0;
    bool failed = false;
};

// The writer's sink. A call after the failed one, or a call with no bytes, aborts here. The
// failing call keeps none of its bytes.
uint32_t Take(void* context, const uint8_t* bytes, size_t size)
{
    auto* sink = static_cast<Sink*>(context);
    Check(!sink->failed && size > 0);
    // Counts before it compares, so failAt 1 fails the very first call and failAt 0 never matches.
    if (++sink->calls == sink->failAt) {
        sink->failed = true;
        return SINK_FAILED;
    }
    sink->bytes.insert(sink->bytes.end(), bytes, bytes + size);
    return 0;
}

// What the writer was given and the pictures it accepted, which is all that CheckFile compares the
// bytes with.
struct Animation {
    int32_t width, height, scale, colours;
    uint16_t delay;
    std::vector<GifColor> palette;
    std::vector<std::vector<uint8_t>> pictures; // accepted, rows packed
};

// Reads a GIF the slow way and checks every byte of it.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    uint32_t byte()
    {
        // A file that is cut short aborts here instead of being read past its end.
        Check(at < bytes.size());
        return bytes[at++];
    }
    uint32_t word() { return byte() | byte() << 8; }
};

// The smallest number of bits, at least 1, whose table holds all the colours: 1 colour gives 1, 5
// give 3, 256 give 8.
int32_t TableBits(int32_t colours)
{
    int32_t bits = 1;
    while ((1 << bits) < colours)
        ++bits;
    return bits;
}

// The pixels of one image's LZW data, each string table rebuilt as a
// decoder does, one code behind the encoder.
std::vector<uint8_t> Decode(
    const std::vector<uint8_t>& data, int32_t codeSize, size_t pixels, int32_t colours)
{
    // Codes below clear are single pixels, clear + 1 ends the data and strings start at clear + 2.
    // With codeSize 2 these are 4, 5 and 6.
    const uint32_t clear = 1u << codeSize;
    std::vector<uint16_t> prefix(4096);
    std::vector<uint8_t> suffix(4096);
    std::vector<uint8_t> out;
    uint32_t width = codeSize + 1;
    uint32_t next = clear + 2;
    // Negative while no code has followed the last clear code, so there is no string to extend
    // yet.
    int32_t previous = -1;
    size_t bit = 0;
    // Takes a code lowest bit first, across byte boundaries. It uses width as it stands at the
    // call, so a change of width counts from the next code on.
    const auto read = [&] {
        Check(bit + width <= data.size() * 8);
        uint32_t code = 0;
        for (uint32_t i = 0; i < width; ++i, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1u) << i;
        return code;
    };
    // The first pixel of a code's string. The walk ends because an entry's prefix is always a
    // lower code than the entry itself.
    const auto first = [&](uint32_t code) {
        while (code >= clear)
            code = prefix[code];
        return static_cast<uint8_t>(code);
    };
    // The prefix chain yields the last pixel first, so the string is appended backwards and then
    // only that new part is reversed.
    const auto emit = [&](uint32_t code) {
        const size_t start = out.size();
        while (code >= clear) {
            out.push_back(suffix[code]);
            code = prefix[code];
        }
        out.push_back(static_cast<uint8_t>(code));
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
        Check(out.size() <= pixels);
    };
    Check(read() == clear); // the writer starts each image with one
    for (;;) {
        const uint32_t code = read();
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == clear + 1)
            break;
        if (previous < 0) {
            Check(code < static_cast<uint32_t>(colours));
            emit(code);
        } else {
            // A code equal to next names the string that this very step defines, which begins with
            // the previous string's first pixel. With codeSize 2, pixels 1 1 1 may come as 4, 1,
            // 6, 5: at 6, next is 6 and previous 1, so entry 6 becomes 1 1. Once next is 4096 only
            // a clear or an end code passes.
            Check(code <= next && next < 4096);
            const uint8_t head = code < next ? first(code) : first(static_cast<uint32_t>(previous));
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = head;
            ++next;
            emit(code);
            // Codes grow by a bit when next no longer fits: with 3-bit codes, adding entry 7 makes
            // next 8 and the following code has 4 bits. 12 bits is the limit.
            if (next == 1u << width && width < 12)
                ++width;
        }
        previous = static_cast<int32_t>(code);
    }
    // Nothing after the end code but the last byte's spare bits, all zero.
    Check((bit + 7) / 8 == data.size());
    for (; bit % 8 != 0; ++bit)
        Check(((data[bit / 8] >> (bit % 8)) & 1u) == 0);
    // emit stops an image with too many pixels; this catches one with too few.
    Check(out.size() == pixels);
    // The table size is a power of two, so with 5 colours the codes 5 to 7 can be read but stand
    // for no colour.
    for (uint8_t pixel : out)
        Check(pixel < colours);
    return out;
}

// Reads the file front to back, each block in its required place, and draws every image on one
// canvas that is compared with the accepted picture after each.
void CheckFile(const Animation& a, const std::vector<uint8_t>& bytes)
{
    Reader r{bytes};
    for (char c : {'G', 'I', 'F', '8', '9', 'a'})
        Check(r.byte() == static_cast<uint8_t>(c));
    const int32_t w = a.width * a.scale;
    const int32_t h = a.height * a.scale;
    Check(r.word() == static_cast<uint32_t>(w) && r.word() == static_cast<uint32_t>(h));
    const int32_t bits = TableBits(a.colours);
    // Global table present, full colour resolution, unsorted, and the table size as bits - 1: 5
    // colours give 0xF2.
    Check(r.byte() == (0xF0u | static_cast<uint32_t>(bits - 1)));
    Check(r.byte() == 0 && r.byte() == 0);
    // The table is filled up to a power of two with black: with 5 colours, entries 5 to 7.
    for (int32_t i = 0; i < 1 << bits; ++i) {
        const GifColor c = i < a.colours ? a.palette[i] : GifColor{0, 0, 0};
        Check(r.byte() == c.red && r.byte() == c.green && r.byte() == c.blue);
    }
    // The application extension that makes players repeat the animation; its count of 0 means
    // without end.
    const uint8_t loop[] = {
        0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    for (uint8_t b : loop)
        Check(r.byte() == b);

    std::vector<uint8_t> canvas(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // GIF allows no LZW code size under 2, so a table of two entries uses 2 as well.
    const int32_t codeSize = std::max(2, bits);
    for (const std::vector<uint8_t>& picture : a.pictures) {
        // The flags say to leave the image in place, with no transparent colour. That is why the
        // canvas is not cleared between pictures.
        Check(r.byte() == 0x21 && r.byte() == 0xF9 && r.byte() == 4 && r.byte() == 1 << 2);
        Check(r.word() == a.delay && r.byte() == 0 && r.byte() == 0);
        Check(r.byte() == 0x2C);
        const uint32_t left = r.word(), top = r.word(), iw = r.word(), ih = r.word();
        // Also keeps the copy below inside the canvas.
        Check(iw >= 1 && ih >= 1 && left + iw <= static_cast<uint32_t>(w) &&
            top + ih <= static_cast<uint32_t>(h));
        Check(r.byte() == 0);
        Check(r.byte() == static_cast<uint32_t>(codeSize));
        std::vector<uint8_t> data;
        // Data blocks each start with their length, and a length of 0 ends them.
        for (uint32_t size = r.byte(); size != 0; size = r.byte())
            for (uint32_t i = 0; i < size; ++i)
                data.push_back(static_cast<uint8_t>(r.byte()));
        const std::vector<uint8_t> pixels = Decode(data, codeSize, size_t{iw} * ih, a.colours);
        for (uint32_t y = 0; y < ih; ++y)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * iw), iw,
                canvas.begin() + static_cast<std::ptrdiff_t>((top + y) * static_cast<uint32_t>(w) + left));
        // Compares the whole canvas, not just the image's rectangle, so a changed cell that the
        // image left out is found. At scale 3, pixel 7 belongs to cell 2.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                Check(
                    canvas[static_cast<size_t>(y * w + x)] == picture[(y / a.scale) * a.width + x / a.scale]);
    }
    Check(r.byte() == 0x3B && r.at == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    Animation a;
    a.width = 1 + static_cast<int32_t>(in.byte() % 128);
    a.height = 1 + static_cast<int32_t>(in.byte() % 128);
    a.scale = 1 + static_cast<int32_t>(in.byte() % GIF_SCALE_MAX);
    // At most 65536 pixels a picture, so that one input stays quick.
    while (a.scale > 1 && a.width * a.height * a.scale * a.scale > 65536)
        --a.scale;
    a.colours = 1 + static_cast<int32_t>(in.byte());
    a.delay = static_cast<uint16_t>(in.word());
    // Up to 7 extra cells a row, which must not show up in the pictures.
    const int32_t stride = a.width + static_cast<int32_t>(in.byte() % 8);
    Sink sink;
    const uint32_t fail = in.byte();
    // Bytes 0 to 47 fail one of the first 12 calls (14 fails the third); the others never fail.
    sink.failAt = fail < 48 ? static_cast<int>(fail % 12) + 1 : 0;
    uint32_t seed = in.word();
    for (int32_t i = 0; i < a.colours; ++i)
        a.palette.push_back(
            {static_cast<uint8_t>(i), static_cast<uint8_t>(seed >> (i % 8)), static_cast<uint8_t>(255 - i)});

    GifAnimation gif;
    uint32_t expected = 0;
    // The call being checked may itself have made the sink fail, so expected is updated first.
    // From then on it outranks even a refusal, while a refusal holds for its own call only.
    const auto result = [&](uint32_t got, uint32_t done) {
        if (expected == 0 && sink.failed)
            expected = SINK_FAILED;
        Check(got == (expected != 0 ? expected : done));
    };
    result(StartGif(gif, a.width, a.height, a.scale, a.palette.data(), a.colours, a.delay, Take, &sink), 0);

    std::vector<uint8_t> cells(static_cast<size_t>(stride * a.height), 0);
    const auto add = [&] {
        const uint32_t before = expected;
        bool inPalette = true;
        for (int32_t y = 0; y < a.height; ++y)
            for (int32_t x = 0; x < a.width; ++x)
                inPalette = inPalette && cells[static_cast<size_t>(y * stride + x)] < a.colours;
        result(AddGifPicture(gif, cells.data(), stride), inPalette ? 0 : GIF_REFUSED);
        // Only accepted pictures are kept, without the stride's extra cells, so that CheckFile can
        // index them by width.
        if (before == 0 && expected == 0 && inPalette) {
            a.pictures.emplace_back();
            for (int32_t y = 0; y < a.height; ++y)
                a.pictures.back().insert(a.pictures.back().end(), cells.begin() + y * stride,
                    cells.begin() + y * stride + a.width);
        }
    };
    add();
    int pictures = 1;
    while (in.more() && pictures < 24) {
        const uint32_t op = in.byte();
        const int32_t x1 = static_cast<int32_t>(in.byte()) % a.width;
        const int32_t y1 = static_cast<int32_t>(in.byte()) % a.height;
        switch (op % 5) {
        // A value outside the palette stays until it is drawn over, so each add until then must be
        // refused.
        case 0: // one cell, of any value
            cells[static_cast<size_t>(y1 * stride + x1)] = static_cast<uint8_t>(in.byte());
            break;
        case 1: { // a box of one colour
            const int32_t x2 = x1 + static_cast<int32_t>(in.byte()) % (a.width - x1);
            const int32_t y2 = y1 + static_cast<int32_t>(in.byte()) % (a.height - y1);
            const auto value = static_cast<uint8_t>(in.byte() % static_cast<uint32_t>(a.colours));
            for (int32_t y = y1; y <= y2; ++y)
                std::fill_n(cells.begin() + y * stride + x1, x2 - x1 + 1, value);
            break;
        }
        case 2: // noise from here to the end, enough to fill the string table
            for (auto i = static_cast<size_t>(y1 * stride + x1); i < cells.size(); ++i) {
                // Computed from the input alone, so a failing input fails again when replayed.
                seed = seed * 1103515245u + 12345u;
                cells[i] = static_cast<uint8_t>((seed >> 16) % static_cast<uint32_t>(a.colours));
            }
            break;
        case 3:
            gif.known = false;
            break;
        default:
            add();
            ++pictures;
        }
    }
    // Writes what was drawn since the last picture; with nothing new it adds an unchanged one.
    add();
    result(FinishGif(gif), 0);
    // After a failure the bytes are incomplete, so only the results and the sink's calls are
    // checked.
    if (!sink.failed)
        CheckFile(a, sink.bytes);
    return 0;
}
