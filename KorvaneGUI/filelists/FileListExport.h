#pragma once

#include <string>
#include <string_view>

#include "KorvaneLib/volume/VolumeProperties.h"
#include "KorvaneLib/volume/files/FragmentedFileInfo.h"
#include "WinKit/Handle.h"

// Writes the rows of a file list, under a summary of their volume, to a text file in the ANSI code page. A file that
// can't be created or written throws CAtlException.
class FileListReportWriter {
public:
    // Creates the file, or empties the one that is there.
    FileListReportWriter(const std::wstring& path, FragmentedFiles rows, SVolumeProperties volume);

    void Write();

private:
    void WriteSeparator();
    void WriteVolumeLine();
    void WriteTotalsLine();
    void WriteHeader();
    void WriteRows();
    void WriteText(std::wstring_view text);
    void WriteField(std::wstring_view text);
    void EndLine();
    void Flush();

    const FragmentedFiles rows_;
    const SVolumeProperties volume_;
    std::wstring unwritten_;
    const FileHandle file_;
};
