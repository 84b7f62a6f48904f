// The picture writers: the Surface's bytes go into WIC unchanged, as palette
// indices, so the PNG and every picture of the GIF show exactly the cells of
// the world. WIC encodes into memory; the file is then written beside the
// target and renamed over it.
#include "korvel_sim/surface_png_win.h"

#include <array>
#include <cstdint>
#include <objbase.h>
#include <string>
#include <vector>
#include <wincodec.h>

#include "files/whole_file_win.h"
#include "korvel_sim/sim_options.h"
#include "surface/palette_win.h"
#include "surface/surface_win.h"

namespace {

template <typename T> void Release(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// A path of korvel-sim's command line, in the ANSI code page, for the wide
// calls.
std::wstring WidePath(const char* path)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), length);
    wide.pop_back(); // the zero, which c_str() gives again
    return wide;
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

struct Bytes {
    const void* data;
    DWORD size;
};

// The picture into path's place, korvel-sim's temporary file kvsXXXX.tmp
// beside it.
DWORD PutInPlace(const char* path, const void* bytes, DWORD size)
{
    const Bytes picture = {bytes, size};
    return PutFileInPlace(
        WidePath(path).c_str(), L"kvs",
        [](HANDLE file, const void* content) {
            const auto* b = static_cast<const Bytes*>(content);
            return WriteBytes(file, b->data, b->size);
        },
        &picture);
}

// Commits the encoding and puts its bytes in path's place, or with path
// null, or after a failure (hr), only lets it go.
DWORD CloseEncoding(Encoding& encoding, const char* path, HRESULT hr)
{
    if (SUCCEEDED(hr) && path != nullptr)
        hr = encoding.encoder->Commit();
    STATSTG stat = {};
    if (SUCCEEDED(hr) && path != nullptr)
        hr = encoding.stream->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(hr) && path != nullptr)
        hr = GetHGlobalFromStream(encoding.stream, &memory);
    DWORD error = FAILED(hr) ? static_cast<DWORD>(hr) : 0;
    if (error == 0 && path != nullptr) {
        const void* bytes = GlobalLock(memory);
        error = bytes != nullptr ? PutInPlace(path, bytes, static_cast<DWORD>(stat.cbSize.QuadPart))
                                 : GetLastError();
        if (bytes != nullptr)
            GlobalUnlock(memory);
    }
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

DWORD CheckSurfacePngTarget(const char* path)
{
    std::array<wchar_t, MAX_PATH> folder = {};
    const DWORD error = FolderOf(WidePath(path).c_str(), folder);
    if (error != 0)
        return error;
    // Opened, not created or emptied: the old picture stays until the new one
    // replaces it. DELETE is what the rename over it needs.
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
        HANDLE file =
            CreateFileA(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return GetLastError();
        CloseHandle(file);
    }
    std::array<wchar_t, MAX_PATH> temporary = {};
    if (GetTempFileNameW(folder.data(), L"kvs", 0, temporary.data()) == 0)
        return GetLastError();
    DeleteFileW(temporary.data());
    return 0;
}

GifRefusal GifDelayRefused;
GifRefusal GifLoopRefused;

DWORD WriteSurfacePng(const char* path, uint32_t scale)
{
    Encoding png;
    HRESULT hr = OpenEncoding(png, GUID_ContainerFormatPng);
    if (SUCCEEDED(hr))
        hr = WriteSurfaceFrame(png, 0, scale);
    return CloseEncoding(png, path, hr);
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

DWORD FinishSurfaceGif(const char* path)
{
    return CloseEncoding(Animation, path, S_OK);
}
