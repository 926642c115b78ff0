#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <string_view>

// The colours of the drive map: two built-in schemes, the user's own table, and which of them is in use.
class CDriveMapColorStorage {
public:
    // The numbers are stored with the user's colours. The gaps are slots that the tables keep and nothing shows.
    enum class EColor {
        PageFile = 0,
        ReservedMftSpace = 1,
        FilesBeingRead = 2,
        FilesBeingWritten = 3,
        Fragmented = 6,
        FragmentedLowOccupancy = 7,
        NotFragmented = 8,
        NotFragmentedLowOccupancy = 9,
        Empty = 10,
    };

    enum class EScheme { Original, Modern };

    CDriveMapColorStorage() { ResetColors(); }

    void UseScheme(EScheme scheme);
    void UseCustomColors() { useScheme_ = false; }

    // The colour that the map paints with; black when the user's table lacks the slot. Forcing the scheme gives its
    // colour even while the user's own are in use.
    COLORREF GetColor(EColor slot, bool forceScheme = false) const;
    // The colour in the scheme that was in use last, which is what "Default" means to the user's table.
    COLORREF GetSchemeColor(EColor slot) const;
    void SetCustomColor(EColor slot, COLORREF color) { colors_[slot] = color; }

    // The user's table as it is stored: "slot:colour;" for each entry.
    std::wstring CustomColorsText() const;
    // Replaces the user's table with the well-formed entries of the text. An empty text leaves the table alone.
    void ParseCustomColors(std::wstring_view text);

private:
    void ResetColors();

    std::map<EColor, COLORREF> colors_;
    bool useScheme_ = true;
    EScheme scheme_ = EScheme::Modern;
};
