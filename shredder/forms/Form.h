#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "WinKit/ui/Dialog.h"
#include "shredder/settings/Texts.h"

struct SControlKind {
    const wchar_t* className;
    DWORD style = 0;
    DWORD exStyle = 0;
};

constexpr SControlKind kLabel{WC_STATICW};
constexpr SControlKind kButton{WC_BUTTONW, WS_TABSTOP};
constexpr SControlKind kGauge{PROGRESS_CLASSW, PBS_SMOOTH};
constexpr SControlKind kReport{
    WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS,
    WS_EX_CLIENTEDGE};

// A control's place in pixels at 96 dpi.
struct SPlacement {
    int left;
    int top;
    int width;
    int height;
    SAnchor anchor{};
};

// A dialog whose template gives only the frame and the font; it makes its controls in FormCreate, in their tab order.
class TForm : public CDialog {
public:
    TForm(int templateId, CSize clientSize) : CDialog(templateId), clientSize_(clientSize) {}

    CWindowRef Add(const SControlKind& kind, int id, const SPlacement& place, const std::wstring& text = {});
    // Returns the button that was pressed.
    int ShowMessage(const std::wstring& text, EText caption, UINT type) const;

protected:
    virtual void FormCreate() {}

private:
    void OnInitDialog() final;

    CSize clientSize_;
};

// A page of a tab control. The commands of its controls go to its parent, unless a subclass takes them.
class TTabSheet : public TForm {
public:
    explicit TTabSheet(CSize clientSize);

    void Create(HWND parent);

protected:
    MessageResult OnMessage(const SMessage& message) override;
};
