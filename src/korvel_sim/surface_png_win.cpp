// The picture writers: the Surface's bytes go into WIC unchanged, as palette
// indices, so the PNG and every picture of the GIF show exactly the cells of
// the world. WIC encodes into memory; the file is then written beside the
// target and put in its place.
#include "korvel_sim/surface_png_win.h"

#include <array>
#include <cstdint>
#include <objbase.h>
#include <string>
#include <vector>
#include <wincodec.h>

#include "files/whole_file_win.h"
#include "korvel_sim/sim_options.h"
#include "korvel_sim/sim_text_win.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

template <typename T> void Release(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// An encoder that writes into memory, and the colour table as the palette
// its frames take.
struct Encoding {
    bool com = false;
    IWICImagingFactory* factory = nullptr;
    IStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICPalette* palette = nullptr;
};

HRESULT OpenEncoding(Encoding& encoding, const GUID& container)
{
    encoding = Encoding{};
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr))
        return hr;
    encoding.com = true;
    hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
        reinterpret_cast<void**>(&encoding.factory));
    if (SUCCEEDED(hr))
        hr = CreateStreamOnHGlobal(nullptr, TRUE, &encoding.stream);
    if (SUCCEEDED(hr))
        hr = encoding.factory->CreateEncoder(container, nullptr, &encoding.encoder);
    if (SUCCEEDED(hr))
        hr = encoding.encoder->Initialize(encoding.stream, WICBitmapEncoderNoCache);
    std::array<WICColor, PALETTE_MAX_ENTRIES> colours = {};
    for (int i = 0; i < PaletteEntryCount; ++i) {
        const RGBQUAD& entry = ColorTable[i];
        colours[i] =
            0xFF000000u | (WICColor{entry.rgbRed} << 16) | (WICColor{entry.rgbGreen} << 8) | entry.rgbBlue;
    }
    if (SUCCEEDED(hr))
        hr = encoding.factory->CreatePalette(&encoding.palette);
    if (SUCCEEDED(hr))
        hr = encoding.palette->InitializeCustom(colours.data(), static_cast<UINT>(PaletteEntryCount));
    return hr;
}

// The frame's delay, and its disposal: every picture covers the whole
// canvas, so it is left in place rather than cleared, which some viewers
// would show as a flash. Once refused it is not tried again: the encoder
// would refuse every frame alike.
void StoreDelay(IWICBitmapFrameEncode* frame, uint16_t delay)
{
    if (GifDelayRefused.call != nullptr)
        return;
    IWICMetadataQueryWriter* writer = nullptr;
    const char* call = "IWICBitmapFrameEncode::GetMetadataQueryWriter";
    HRESULT hr = frame->GetMetadataQueryWriter(&writer);
    PROPVARIANT value;
    PropVariantInit(&value);
    if (SUCCEEDED(hr)) {
        call = "SetMetadataByName /grctlext/Delay";
        value.vt = VT_UI2;
        value.uiVal = delay;
        hr = writer->SetMetadataByName(L"/grctlext/Delay", &value);
    }
    if (SUCCEEDED(hr)) {
        call = "SetMetadataByName /grctlext/Disposal";
        value.vt = VT_UI1;
        value.bVal = 1; // do not dispose
        hr = writer->SetMetadataByName(L"/grctlext/Disposal", &value);
    }
    if (FAILED(hr))
        GifDelayRefused = {call, hr};
    Release(writer);
}

// The loop: Netscape's application extension, whose data sub-block is 1
// and a 16-bit loop count, 0 for ever (WIC takes the sub-block's size byte
// and the closing empty one with it).
void StoreLoop(IWICBitmapEncoder* encoder)
{
    IWICMetadataQueryWriter* writer = nullptr;
    const char* call = "IWICBitmapEncoder::GetMetadataQueryWriter";
    HRESULT hr = encoder->GetMetadataQueryWriter(&writer);
    std::array<uint8_t, 11> application = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    std::array<uint8_t, 5> data = {3, 1, 0, 0, 0};
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_UI1 | VT_VECTOR;
    if (SUCCEEDED(hr)) {
        call = "SetMetadataByName /appext/Application";
        value.caub = {static_cast<ULONG>(application.size()), application.data()};
        hr = writer->SetMetadataByName(L"/appext/Application", &value);
    }
    if (SUCCEEDED(hr)) {
        call = "SetMetadataByName /appext/Data";
        value.caub = {static_cast<ULONG>(data.size()), data.data()};
        hr = writer->SetMetadataByName(L"/appext/Data", &value);
    }
    if (FAILED(hr))
        GifLoopRefused = {call, hr};
    Release(writer);
}

// The Surface magnified for a picture; kept from frame to frame.
std::vector<uint8_t> Magnified;

// The Surface as the encoder's next frame, each cell scale pixels a side; a
// delay of 0 for a still.
HRESULT WriteSurfaceFrame(Encoding& encoding, uint16_t delay, uint32_t scale)
{
    // GDI may still hold drawing for the Surface in its batch.
    GdiFlush();
    uint8_t* pixels = Surface;
    if (scale > 1) {
        MagnifyCells(Surface, SurfaceWidth, SurfaceHeight, scale, Magnified);
        pixels = Magnified.data();
    }
    const UINT width = static_cast<UINT>(SurfaceWidth) * scale;
    const UINT height = static_cast<UINT>(SurfaceHeight) * scale;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    HRESULT hr = encoding.encoder->CreateNewFrame(&frame, &options);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(options);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppIndexed;
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    // The encoder may offer a different format; the cells are only right as
    // 8-bit indices.
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed))
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = frame->SetPalette(encoding.palette);
    if (SUCCEEDED(hr) && delay != 0)
        StoreDelay(frame, delay);
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(height, width, width * height, pixels);
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    Release(options);
    Release(frame);
    return hr;
}

// Commits the encoding and writes its bytes into file, then puts it in its
// target's place, keeping the finished picture if that last step fails,
// since the run that made it may have been long. With file null, or after a
// failure (hr), only lets the encoding go; the new file is then removed.
DWORD CloseEncoding(Encoding& encoding, WholeFile* file, HRESULT hr)
{
    if (SUCCEEDED(hr) && file != nullptr)
        hr = encoding.encoder->Commit();
    STATSTG stat = {};
    if (SUCCEEDED(hr) && file != nullptr)
        hr = encoding.stream->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(hr) && file != nullptr)
        hr = GetHGlobalFromStream(encoding.stream, &memory);
    DWORD error = FAILED(hr) ? static_cast<DWORD>(hr) : 0;
    if (error == 0 && file != nullptr) {
        const void* bytes = GlobalLock(memory);
        error = bytes != nullptr ? WriteWholeFile(*file, bytes, static_cast<size_t>(stat.cbSize.QuadPart))
                                 : GetLastError();
        if (bytes != nullptr)
            GlobalUnlock(memory);
        error = error == 0 ? FinishWholeFile(*file, true) : error;
    }
    if (file != nullptr && error != 0)
        AbandonWholeFile(*file);
    Release(encoding.palette);
    Release(encoding.encoder);
    Release(encoding.stream);
    Release(encoding.factory);
    if (encoding.com)
        CoUninitialize();
    encoding = Encoding{};
    return error;
}

Encoding Animation;
uint16_t AnimationDelay = 0;
uint32_t AnimationScale = 1;

} // namespace

DWORD StartSurfacePicture(const char* path, WholeFile& file)
{
    return StartWholeFile(file, Widened(path).c_str(), L"kvs");
}

GifRefusal GifDelayRefused;
GifRefusal GifLoopRefused;

DWORD WriteSurfacePng(WholeFile& file, uint32_t scale)
{
    Encoding png;
    HRESULT hr = OpenEncoding(png, GUID_ContainerFormatPng);
    if (SUCCEEDED(hr))
        hr = WriteSurfaceFrame(png, 0, scale);
    return CloseEncoding(png, &file, hr);
}

DWORD StartSurfaceGif(uint16_t delay, uint32_t scale)
{
    GifDelayRefused = {};
    GifLoopRefused = {};
    AnimationDelay = delay;
    AnimationScale = scale;
    HRESULT hr = OpenEncoding(Animation, GUID_ContainerFormatGif);
    // The GIF's global colour table; the loop goes before the first frame,
    // which writes the file's header.
    if (SUCCEEDED(hr))
        hr = Animation.encoder->SetPalette(Animation.palette);
    if (SUCCEEDED(hr))
        StoreLoop(Animation.encoder);
    if (FAILED(hr))
        return CloseEncoding(Animation, nullptr, hr);
    return 0;
}

DWORD AddSurfaceGifPicture()
{
    const HRESULT hr = WriteSurfaceFrame(Animation, AnimationDelay, AnimationScale);
    return FAILED(hr) ? static_cast<DWORD>(hr) : 0;
}

DWORD FinishSurfaceGif(WholeFile* file)
{
    return CloseEncoding(Animation, file, S_OK);
}
