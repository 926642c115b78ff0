#pragma once

#include <string>

#include "KorvaneLib/defrag/move/FileRuns.h"
#include "KorvaneLib/volume/files/ExtentList.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "WinKit/Handle.h"

class CVolume;

// The item's path with its drive.
std::wstring GetFilePath(const CVolume& volume, const FileCollection::Item& item);

// A file that is to be moved, and where it lay when it was last asked.
class COpenFile {
public:
    COpenFile(const CVolume& volume, std::wstring path);
    COpenFile(const CVolume& volume, const FileCollection::Item& item);

    HRESULT Open();
    // After a failure the extents are empty and not loaded.
    HRESULT ReadLocation();

    const std::wstring& Path() const { return path_; }
    HANDLE Handle() const { return handle_.Get(); }
    const ExtentList& Extents() const { return extents_; }
    const CFileRuns& Runs() const { return runs_; }

    // The file in the volume's collection; null when no analysis has seen it where it is.
    const FileCollection::Item* FindItem();

private:
    HRESULT ReadRuns();

    const CVolume& volume_;
    std::wstring path_;
    const FileCollection::Item* item_ = nullptr;
    FileHandle handle_;
    ExtentList extents_;
    CFileRuns runs_;
};

// Opens the file and reads its location, and logs which of the two failed.
HRESULT OpenAndLocate(COpenFile& file, const char* logName = nullptr);
