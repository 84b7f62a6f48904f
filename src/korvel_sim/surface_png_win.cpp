// The PNG writer: the Surface's bytes go into WIC unchanged, as palette
// indices, so the PNG shows exactly the cells of the world. WIC encodes into
// memory; the file is then written beside the target and put in its place.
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

// A PNG encoder that writes into memory, and the colour table as the palette
// its frame takes.
struct Encoding {
    bool com = false;
    IWICImagingFactory* factory = nullptr;
    IStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICPalette* palette = nullptr;
};

HRESULT OpenEncoding(Encoding& encoding)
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
        hr = encoding.factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoding.encoder);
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

// The Surface as the encoder's frame, each cell scale pixels a side.
HRESULT WriteSurfaceFrame(Encoding& encoding, uint32_t scale)
{
    // GDI may still hold drawing for the Surface in its batch.
    GdiFlush();
    uint8_t* pixels = Surface;
    std::vector<uint8_t> magnified;
    if (scale > 1) {
        MagnifyCells(Surface, SurfaceWidth, SurfaceHeight, scale, magnified);
        pixels = magnified.data();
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
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(height, width, width * height, pixels);
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    Release(options);
    Release(frame);
    return hr;
}

// Commits the encoding and writes its bytes into file, then puts it in its
// target's place, keeping the finished picture if that last step fails. After
// a failure (hr) only lets the encoding go; the new file is then removed.
DWORD CloseEncoding(Encoding& encoding, WholeFile& file, HRESULT hr)
{
    if (SUCCEEDED(hr))
        hr = encoding.encoder->Commit();
    STATSTG stat = {};
    if (SUCCEEDED(hr))
        hr = encoding.stream->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(hr))
        hr = GetHGlobalFromStream(encoding.stream, &memory);
    DWORD error = FAILED(hr) ? static_cast<DWORD>(hr) : 0;
    if (error == 0) {
        const void* bytes = GlobalLock(memory);
        error = bytes != nullptr ? WriteWholeFile(file, bytes, static_cast<size_t>(stat.cbSize.QuadPart))
                                 : GetLastError();
        if (bytes != nullptr)
            GlobalUnlock(memory);
    }
    // A finished picture that cannot take its place is kept, and named.
    if (error == 0)
        error = FinishWholeFile(file, true);
    else
        AbandonWholeFile(file);
    Release(encoding.palette);
    Release(encoding.encoder);
    Release(encoding.stream);
    Release(encoding.factory);
    if (encoding.com)
        CoUninitialize();
    encoding = Encoding{};
    return error;
}

} // namespace

DWORD StartSurfacePicture(const char* path, WholeFile& file)
{
    return StartWholeFile(file, Widened(path).c_str(), L"kvs");
}

DWORD WriteSurfacePng(WholeFile& file, uint32_t scale)
{
    Encoding png;
    HRESULT hr = OpenEncoding(png);
    if (SUCCEEDED(hr))
        hr = WriteSurfaceFrame(png, scale);
    return CloseEncoding(png, file, hr);
}
