#pragma once

#include <string>

#include "WinKit/ui/WindowRef.h"

class CComboBoxRef : public CWindowRef {
public:
    explicit CComboBoxRef(HWND handle = nullptr) : CWindowRef(handle) {}

    int Count() const { return Send(CB_GETCOUNT); }
    void Clear() const { Send(CB_RESETCONTENT); }

    // Returns the new item's index.
    int Add(const std::wstring& text, LPARAM data = 0) const {
        const int index = Send(CB_ADDSTRING, 0, text.c_str());
        Send(CB_SETITEMDATA, index, data);
        return index;
    }

    LPARAM ItemData(int index) const { return Send(CB_GETITEMDATA, index); }

    // -1 stands for no item.
    int Selection() const { return Send(CB_GETCURSEL); }
    void Select(int index) const { Send(CB_SETCURSEL, index); }
};
