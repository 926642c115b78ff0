#pragma once

#include <string>
#include <vector>

#include "WinKit/Signal.h"
#include "WinKit/ui/BufferedWindow.h"

enum class EClosable { No, Yes };

// The system's tab control, without flicker and with a close box on the tabs that ask for one.
class CTabCtrlEx : public CBufferedWindow {
public:
    void Create(HWND parent);

    void InsertTab(int index, int image, EClosable closable);
    void SetTabText(int index, std::wstring text) const;
    void RemoveTab(int index);

    // Lets what lies behind the control show in this area.
    void CutOut(const CRect& area) const;

    int Selection() const { return Send(TCM_GETCURSEL); }
    void Select(int index) const { Send(TCM_SETCURSEL, index); }

    Signal<int> CloseRequestedSignal;

private:
    MessageResult OnMessage(const SMessage& message) override;
    MessageResult OnLButtonDown(CPoint point) const;
    void Paint(CDCRef dc) override;
    int Count() const { return static_cast<int>(closable_.size()); }
    CRect CloseBox(int index) const;

    std::vector<bool> closable_;
};
