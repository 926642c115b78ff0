#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "KorvaneLib/volume/VolumeProperties.h"
#include "KorvaneLib/volume/clusters/ClusterRange.h"
#include "WinKit/Handle.h"

std::wstring GetDrivePath(wchar_t letter);  // "D:"
std::wstring GetRootPath(wchar_t letter);   // "D:\"
std::wstring GetDevicePath(wchar_t letter);

// On failure see the last error.
FileHandle OpenVolumeDevice(wchar_t letter, DWORD access, DWORD sharing, DWORD flags = FILE_ATTRIBUTE_NORMAL);

// Sends a control code and returns the system's error code. With ERROR_MORE_DATA the reply is valid as far as it goes.
template <typename Request, typename Reply>
DWORD QueryDevice(HANDLE device, DWORD code, Request request, Reply& reply) {
    DWORD returned = 0;
    return ::DeviceIoControl(device, code, &request, sizeof request, &reply, sizeof reply, &returned, nullptr)
               ? ERROR_SUCCESS
               : ::GetLastError();
}

template <typename Reply>
DWORD QueryDevice(HANDLE device, DWORD code, Reply& reply) {
    DWORD returned = 0;
    return ::DeviceIoControl(device, code, nullptr, 0, &reply, sizeof reply, &returned, nullptr) ? ERROR_SUCCESS
                                                                                                 : ::GetLastError();
}

HRESULT GetClustersCount(HANDLE volume, int64_t& clusters);

// True for exFAT too. Throws the error of a volume that does not tell its file system.
bool IsFatVolume(HANDLE volume);

// The clusters that the file system reserves for the MFT right now. Fails on all but NTFS.
HRESULT QueryMftZone(HANDLE volume, SClusterRange& zone);

HRESULT FlushVolume(wchar_t letter);

bool IsFloppyDrive(wchar_t letter, UINT driveType);

// Fills in the size, free bytes, file system and label of the drive that the properties name.
void ReadVolumeDetails(SVolumeProperties& properties);
