#pragma once

#include "WinKit/ui/AnchorLayout.h"
#include "WinKit/ui/Window.h"

// A window made from one of the program's dialog templates: modal, modeless or a child form. Its handlers answer
// as any window's do, with the message's real result.
class CDialog : public CWindow {
public:
    explicit CDialog(int templateId) : templateId_(templateId) {}

    // Returns what End was given, or -1 when the dialog couldn't be shown.
    INT_PTR DoModal(HWND owner);
    // Creates the dialog modeless, or as a form if the template has WS_CHILD. Throws on failure.
    void Create(HWND parent);
    // Closes the dialog; a modal one stays until the running handler has returned.
    void End(INT_PTR result);

    // Anchored controls are laid out before OnMessage sees WM_SIZE.
    void Anchor(int controlId, SAnchor anchor) { layout_.Add(Item(controlId), anchor); }

protected:
    // The controls exist. The first of them gets the focus unless this moves it to another.
    virtual void OnInitDialog() {}
    // Ends a modal dialog on IDOK and IDCANCEL.
    bool OnCommand(int id, int code) override;
    void Observe(const SMessage& message) override;

    // A dialog with a sizing frame can't be made smaller than this, which starts out as its template's size.
    void SetMinimumSize(CSize size) { minimumSize_ = size; }

    int TemplateId() const { return templateId_; }
    // The answer to WM_INITDIALOG, for a dialog procedure that has found the window's object.
    INT_PTR Start(HWND window);

private:
    static INT_PTR CALLBACK DialogProcedure(HWND window, UINT id, WPARAM wParam, LPARAM lParam);

    int templateId_;
    bool modal_ = false;
    CSize minimumSize_;
    CAnchorLayout layout_;
};
