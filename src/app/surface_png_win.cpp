// The picture writer: the Surface's bytes go into WIC unchanged, as palette
// indices, so the PNG shows exactly the cells of the world.
#include "app/surface_png_win.h"

#include <array>
#include <cstdint>
#include <objbase.h>
#include <vector>
#include <wincodec.h>

#include "draw/palette.h"
#include "host/host_state.h"

namespace {

IWICImagingFactory* ImagingFactory = nullptr;
IWICStream* PngStream = nullptr;

template <typename T> void Release(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

} // namespace

int OpenSurfacePng(const char* path)
{
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HRESULT hr = initialised;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
            reinterpret_cast<void**>(&ImagingFactory));
    if (SUCCEEDED(hr))
        hr = ImagingFactory->CreateStream(&PngStream);
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    std::vector<wchar_t> widePath(static_cast<size_t>(length > 0 ? length : 1), L'\0');
    if (SUCCEEDED(hr) && length > 0 && MultiByteToWideChar(CP_ACP, 0, path, -1, widePath.data(), length) > 0)
        hr = PngStream->InitializeFromFilename(widePath.data(), GENERIC_WRITE);
    else if (SUCCEEDED(hr))
        hr = E_INVALIDARG;
    if (FAILED(hr)) {
        Release(PngStream);
        Release(ImagingFactory);
        if (SUCCEEDED(initialised))
            CoUninitialize();
        return 1;
    }
    return 0;
}

int WriteSurfacePng()
{
    if (PngStream == nullptr)
        return 1;
    // GDI may still hold drawing for the Surface in its batch.
    GdiFlush();
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    IWICPalette* palette = nullptr;
    HRESULT hr = ImagingFactory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(PngStream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(&frame, &options);
    if (SUCCEEDED(hr))
        hr = frame->Initialize(options);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(static_cast<UINT>(SurfaceWidth), static_cast<UINT>(SurfaceHeight));
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppIndexed;
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    // The encoder may offer a different format; the cells are only right as
    // 8-bit indices.
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed))
        hr = E_FAIL;
    std::array<WICColor, PALETTE_MAX_ENTRIES> colours = {};
    for (int i = 0; i < PaletteEntryCount; ++i) {
        const RGBQUAD& entry = ColorTable[i];
        colours[i] =
            0xFF000000u | (WICColor{entry.rgbRed} << 16) | (WICColor{entry.rgbGreen} << 8) | entry.rgbBlue;
    }
    if (SUCCEEDED(hr))
        hr = ImagingFactory->CreatePalette(&palette);
    if (SUCCEEDED(hr))
        hr = palette->InitializeCustom(colours.data(), static_cast<UINT>(PaletteEntryCount));
    if (SUCCEEDED(hr))
        hr = frame->SetPalette(palette);
    const UINT stride = static_cast<UINT>(SurfaceWidth);
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(
            static_cast<UINT>(SurfaceHeight), stride, stride * static_cast<UINT>(SurfaceHeight), Surface);
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    Release(palette);
    Release(options);
    Release(frame);
    Release(encoder);
    Release(PngStream);
    Release(ImagingFactory);
    CoUninitialize();
    return SUCCEEDED(hr) ? 0 : 1;
}
