#include "shredder/forms/ProgressForm.h"

#include "WinKit/Format.h"
#include "shredder/res/ResourceIds.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMilliseconds = 200;
constexpr SControlKind kMemo{WC_EDITW, WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE};

}  // namespace

Tfrmprogress::Tfrmprogress(std::span<TShredNodeData> entries, int passes)
    : TForm(IDD_PROGRESS, {519, 222}), remaining_(entries), passes_(passes) {
    tool_.OnProgress = [this](int percent) { Gauge1.Send(PBM_SETPOS, percent); };
    tool_.OnError = [this](const std::wstring& line) { AddMemoLine(L"  " + line); };
    tool_.OnFinished = [this](bool succeeded) { EntryFinished(succeeded); };
}

void Tfrmprogress::FormCreate() {
    SetText(GetPlainLangText(EText::Shredding));
    SetIcons(IDI_SHREDDER);
    BitBtn1 = Add(kButton, IDCANCEL, {224, 192, 82, 24, kMoveY}, L"Cancel");
    Memo1 = Add(kMemo, IDC_MEMO, {8, 8, 505, 145, kSizeX | kSizeY});
    Gauge1 = Add(kGauge, IDC_GAUGE, {8, 161, 505, 22, kSizeX | kMoveY});
    Memo1.Send(EM_SETLIMITTEXT, 0);
    BitBtn1.Focus();
    SetTimer(kTimerId, kTimerMilliseconds);
}

MessageResult Tfrmprogress::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_TIMER:
        Timer1Timer();
        return 0;
    case WM_CLOSE:
        if (FormCloseQuery())
            End(IDCANCEL);
        return 0;
    default:
        return kNotHandled;
    }
}

// Enter comes as IDOK, since the form has no default button; it presses the one button when that has the focus.
bool Tfrmprogress::OnCommand(int id, int /*code*/) {
    if (id == IDCANCEL || (id == IDOK && ::GetFocus() == BitBtn1))
        BitBtn1Click();
    return true;
}

void Tfrmprogress::Timer1Timer() {
    if (!tool_.Active() && !IsOver())
        StartNextEntry();
}

// The running entry is allowed to finish.
void Tfrmprogress::BitBtn1Click() {
    cancelled_ = true;
    BitBtn1.Enable(false);
    if (!tool_.Active())
        End(IDOK);
}

void Tfrmprogress::StartNextEntry() {
    const std::wstring& path = remaining_.front().path;
    AddMemoLine(Format(L"%s %s ...", GetPlainLangText(EText::Shredding), path));
    Gauge1.Send(PBM_SETPOS, 0);
    tool_.Start(ShredArguments(passes_, path));
}

void Tfrmprogress::EntryFinished(bool succeeded) {
    remaining_.front().done = succeeded;
    remaining_ = remaining_.subspan(1);
    anyFailed_ |= !succeeded;
    if (succeeded)
        AppendToMemo(L"  " + GetPlainLangText(EText::Done));
    if (!IsOver())
        return;
    BitBtn1.SetText(GetLangText(EText::Close));
    BitBtn1.Enable();
    BitBtn1.Focus();
    if (!anyFailed_)
        End(IDOK);
}

void Tfrmprogress::AddMemoLine(const std::wstring& line) const {
    AppendToMemo(Memo1.Send(WM_GETTEXTLENGTH) > 0 ? L"\r\n" + line : line);
}

void Tfrmprogress::AppendToMemo(const std::wstring& text) const {
    const LRESULT end = Memo1.Send(WM_GETTEXTLENGTH);
    Memo1.Send(EM_SETSEL, end, end);
    Memo1.Send(EM_REPLACESEL, FALSE, text.c_str());
}
