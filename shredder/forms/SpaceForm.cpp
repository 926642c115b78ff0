#include "shredder/forms/SpaceForm.h"

#include <iterator>

#include "WinKit/Format.h"
#include "WinKit/Text.h"
#include "WinKit/ui/Gdi.h"
#include "shredder/Exception.h"
#include "shredder/files/FileFacts.h"
#include "shredder/res/ResourceIds.h"

namespace {

enum EColumn { kName, kTotalSize, kFreeSpace };

constexpr UINT kNextDriveMessage = WM_APP;

std::vector<std::wstring> GetFixedDriveRoots() {
    wchar_t buffer[129];
    const DWORD length = ::GetLogicalDriveStringsW(std::size(buffer), buffer);
    if (length >= std::size(buffer))
        throw Exception{FormatHResultMessage(E_OUTOFMEMORY)};
    std::vector<std::wstring> roots = Split({buffer, length}, L'\0', EEmptyPieces::Skip);
    std::erase_if(roots, [](const std::wstring& root) { return ::GetDriveTypeW(root.c_str()) != DRIVE_FIXED; });
    return roots;
}

std::wstring DriveCaption(const std::wstring& root) {
    wchar_t label[MAX_PATH + 1] = L"";
    ::GetVolumeInformationW(root.c_str(), label, std::size(label), nullptr, nullptr, nullptr, nullptr, 0);
    return Format(L"%s(%.2s)", ToLower(label), root);
}

}  // namespace

Tfrmspace::Tfrmspace() : TTabSheet({594, 357}) {
    tool_.OnProgress = [this](int percent) { Gauge1.Send(PBM_SETPOS, percent); };
    tool_.OnError = [this](const std::wstring& line) { errorText_ += L"\r\n" + line; };
    tool_.OnFinished = [this](bool /*succeeded*/) { Post(kNextDriveMessage); };
}

void Tfrmspace::FormCreate() {
    Add(kLabel, IDC_WIPE_DESCRIPTION, {8, 8, 569, 56, kSizeX}, GetLangText(EText::WipeDescription));
    Add(kLabel, IDC_DRIVES_LABEL, {8, 69, 569, 16, kSizeX}, GetLangText(EText::SelectDrives));
    ctdrives = CListViewRef(Add(kReport, IDC_DRIVES, {9, 86, 568, 155, kSizeX | kSizeY}));
    lbPrg = Add(kLabel, IDC_WIPING, {8, 250, 569, 20, kSizeX | kMoveY});
    Gauge1 = Add(kGauge, IDC_GAUGE, {9, 272, 570, 21, kSizeX | kMoveY});
    btnStart = Add(kButton, IDC_WIPE, {240, 304, 105, 33, kMoveY});

    ctdrives.AddExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    ctdrives.SetSmallImages(GetSystemImages());
    ctdrives.AddColumn(GetPlainLangText(EText::Name), 0);
    ctdrives.AddColumn(GetPlainLangText(EText::TotalSize), ScaleX(100), LVCFMT_RIGHT);
    ctdrives.AddColumn(GetPlainLangText(EText::FreeSpace), ScaleX(100), LVCFMT_RIGHT);
    SetRunning(false);
    ListDrives();
}

MessageResult Tfrmspace::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_SIZE:
        FormResize();
        return 0;
    case kNextDriveMessage:
        WipeNextDrive();
        return 0;
    default:
        return kNotHandled;
    }
}

bool Tfrmspace::OnCommand(int id, int /*code*/) {
    if (id == IDC_WIPE)
        btnStartClick();
    return true;
}

void Tfrmspace::FormResize() const {
    const CRect button = btnStart.Bounds();
    btnStart.MoveTo({ClientRect().Centered(button.Size()).left, button.top});
    const int sizeColumns = ctdrives.ColumnWidth(kTotalSize) + ctdrives.ColumnWidth(kFreeSpace);
    ctdrives.SetColumnWidth(kName, ctdrives.ClientRect().Width() - sizeColumns);
}

void Tfrmspace::ListDrives() {
    roots_ = GetFixedDriveRoots();
    for (const std::wstring& root : roots_) {
        ULARGE_INTEGER total{};
        ULARGE_INTEGER free{};
        ::GetDiskFreeSpaceExW(root.c_str(), &free, &total, nullptr);
        const int row = ctdrives.AddRow(DriveCaption(root), 0, GetSystemIconIndex(root));
        ctdrives.SetCellText(row, kTotalSize, FormatSize(total.QuadPart));
        ctdrives.SetCellText(row, kFreeSpace, FormatSize(free.QuadPart));
        ctdrives.CheckRow(row, true);
    }
}

void Tfrmspace::btnStartClick() {
    if (running_) {
        stopped_ = true;
        tool_.Stop();
    } else {
        WipeCheckedDrives();
    }
}

void Tfrmspace::WipeCheckedDrives() {
    errorText_.clear();
    stopped_ = false;
    waitingRoots_.clear();
    for (int row = 0; row < std::ssize(roots_); ++row) {
        if (ctdrives.IsRowChecked(row))
            waitingRoots_.push_back(roots_[row]);
    }
    SetRunning(true);
    WipeNextDrive();
}

// Each drive is a turn of the message loop, so that no call waits on a page that may be destroyed meanwhile.
void Tfrmspace::WipeNextDrive() {
    if (waitingRoots_.empty() || stopped_ || !errorText_.empty()) {
        SetRunning(false);
        ReportOutcome();
        return;
    }
    const std::wstring root = waitingRoots_.front();
    waitingRoots_.pop_front();
    lbPrg.SetText(GetLangText(EText::Wiping, root));
    Gauge1.Send(PBM_SETPOS, 0);
    tool_.Start(WipeArguments(root));
}

void Tfrmspace::SetRunning(bool running) {
    running_ = running;
    btnStart.SetText(GetLangText(running ? EText::Stop : EText::WipeNow));
    ctdrives.Enable(!running);
    lbPrg.Show(running);
    Gauge1.Show(running);
}

void Tfrmspace::ReportOutcome() const {
    if (stopped_)
        ShowMessage(GetPlainLangText(EText::WipeStopped), EText::Warning, MB_ICONWARNING);
    else if (!errorText_.empty())
        ShowMessage(errorText_, EText::Warning, MB_ICONWARNING);
    else
        ShowMessage(GetPlainLangText(EText::WipeSucceeded), EText::Information, MB_ICONINFORMATION);
}
