// The picture writer: the Surface's bytes go into WIC unchanged, as palette
// indices, so the PNG shows exactly the cells of the world. WIC encodes into
// memory; the file is then written beside the target and renamed over it.
#include "app/surface_png_win.h"

#include <array>
#include <cstdint>
#include <objbase.h>
#include <string>
#include <wincodec.h>

#include "draw/palette_win.h"
#include "host/host_state_win.h"

namespace {

template <typename T> void Release(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// The folder that holds path, with its closing backslash: where the
// temporary file goes, so that the rename stays on one volume.
DWORD FolderOf(const char* path, std::string& folder)
{
    char* name = nullptr;
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, &name);
    if (length == 0)
        return GetLastError();
    if (length >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    // A path that ends in a separator names a folder, not a file.
    if (name == nullptr)
        return ERROR_DIRECTORY;
    folder.assign(full, name);
    return 0;
}

HRESULT EncodePng(IWICImagingFactory* factory, IStream* stream)
{
    // GDI may still hold drawing for the Surface in its batch.
    GdiFlush();
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    IWICPalette* palette = nullptr;
    HRESULT hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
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
        hr = factory->CreatePalette(&palette);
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
    return hr;
}

// The PNG's bytes into a new file: every byte written, then flushed to the
// disk, so that the rename never puts a short file in the target's place.
DWORD WriteWhole(const char* name, const void* bytes, DWORD size)
{
    HANDLE file =
        CreateFileA(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD error = 0;
    DWORD written = 0;
    if (!WriteFile(file, bytes, size, &written, nullptr))
        error = GetLastError();
    else if (written != size)
        error = ERROR_HANDLE_DISK_FULL;
    if (error == 0 && !FlushFileBuffers(file))
        error = GetLastError();
    if (!CloseHandle(file) && error == 0)
        error = GetLastError();
    return error;
}

DWORD PutInPlace(const char* path, const void* bytes, DWORD size)
{
    std::string folder;
    DWORD error = FolderOf(path, folder);
    if (error != 0)
        return error;
    char temporary[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), "kvs", 0, temporary) == 0)
        return GetLastError();
    error = WriteWhole(temporary, bytes, size);
    if (error == 0 && !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != 0)
        DeleteFileA(temporary);
    return error;
}

} // namespace

DWORD CheckSurfacePngTarget(const char* path)
{
    std::string folder;
    DWORD error = FolderOf(path, folder);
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
    char temporary[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), "kvs", 0, temporary) == 0)
        return GetLastError();
    DeleteFileA(temporary);
    return 0;
}

DWORD WriteSurfacePng(const char* path)
{
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(initialised))
        return static_cast<DWORD>(initialised);
    IWICImagingFactory* factory = nullptr;
    IStream* stream = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
        IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(hr))
        hr = EncodePng(factory, stream);
    STATSTG stat = {};
    if (SUCCEEDED(hr))
        hr = stream->Stat(&stat, STATFLAG_NONAME);
    HGLOBAL memory = nullptr;
    if (SUCCEEDED(hr))
        hr = GetHGlobalFromStream(stream, &memory);
    DWORD error = FAILED(hr) ? static_cast<DWORD>(hr) : 0;
    if (error == 0) {
        const void* bytes = GlobalLock(memory);
        error = bytes != nullptr ? PutInPlace(path, bytes, static_cast<DWORD>(stat.cbSize.QuadPart))
                                 : GetLastError();
        if (bytes != nullptr)
            GlobalUnlock(memory);
    }
    Release(stream);
    Release(factory);
    CoUninitialize();
    return error;
}
