#pragma once

#include <string>

// A row of the main window's tree.
struct TShredNodeData {
    std::wstring path;
    std::wstring sizeText;
    std::wstring typeText;  // A file's is looked up when it is first shown, like the icon.
    std::wstring dateText;
    int iconIndex = 0;
    bool done = false;  // The tool has finished this entry without an error.
};
