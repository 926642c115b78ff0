#include "shredder/forms/MainForm.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "WinKit/Arguments.h"
#include "WinKit/FullPath.h"
#include "WinKit/Module.h"
#include "WinKit/ScopeExit.h"
#include "WinKit/Text.h"
#include "WinKit/ui/MessageLoop.h"
#include "shredder/files/FileChoice.h"
#include "shredder/files/FileFacts.h"
#include "shredder/forms/ProgressForm.h"
#include "shredder/res/ResourceIds.h"
#include "shredder/vrd/Passes.h"

namespace {

enum EPage { kShredPage, kWipePage };

constexpr int kDefaultPasses = 3;

constexpr SControlKind kPageControl{WC_TABCONTROLW, WS_TABSTOP | WS_CLIPSIBLINGS};
constexpr SControlKind kTree{kReport.className, kReport.style | LVS_OWNERDATA, kReport.exStyle};
constexpr SControlKind kNumberEdit{WC_EDITW, WS_TABSTOP | ES_NUMBER, WS_EX_CLIENTEDGE};
constexpr SControlKind kSpinButtons{UPDOWN_CLASSW, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS};

std::wstring_view WithoutClosingBackslash(std::wstring_view path) {
    return path.substr(0, path.size() - path.ends_with(L'\\'));
}

}  // namespace

Tfrmmain::Tfrmmain() : TForm(IDD_MAIN, {627, 446}) {}

void Tfrmmain::FormCreate() {
    ::DragAcceptFiles(handle_, TRUE);
    SetText(GetPlainLangText(EText::SecureDelete));
    SetIcons(IDI_SHREDDER);
    PageControl1 = Add(kPageControl, IDC_PAGES, {8, 8, 611, 401, kSizeX | kSizeY});
    Add(kButton, IDCLOSE, {450, 417, 82, 24, kMoveX | kMoveY}, GetLangText(EText::Close));
    Add(kButton, IDHELP, {538, 417, 82, 24, kMoveX | kMoveY}, GetLangText(EText::Help));
    for (const EText title : {EText::SecureDelete, EText::WipeFreeSpace}) {
        std::wstring text = GetLangText(title);
        const TCITEMW tab{.mask = TCIF_TEXT, .pszText = text.data()};
        PageControl1.Send(TCM_INSERTITEMW, PageControl1.Send(TCM_GETITEMCOUNT), &tab);
    }
    CreateShredPage();
    ShowPage(kShredPage);
    AddCommandLinePaths();
    UpdateActions();
    vtree1.Focus();
}

void Tfrmmain::CreateShredPage() {
    TTabSheet& page = TabSheet1;
    page.Create(handle_);
    page.Add(kLabel, IDC_SHRED_DESCRIPTION, {8, 8, 585, 33, kSizeX}, GetLangText(EText::ShredDescription));
    vtree1.Attach(page.Add(kTree, IDC_ENTRIES, {8, 40, 505, 300, kSizeX | kSizeY}));
    page.Add(kButton, IDC_ADD_FILES, {518, 39, 82, 24, kMoveX}, GetLangText(EText::AddFiles));
    page.Add(kButton, IDC_ADD_FOLDER, {518, 71, 82, 24, kMoveX}, GetLangText(EText::AddFolder));
    page.Add(kButton, IDC_REMOVE, {519, 103, 82, 24, kMoveX}, GetLangText(EText::Remove));

    page.Add(kLabel, IDC_PASSES_LABEL, {11, 350, 161, 17, kMoveY}, GetLangText(EText::Passes));
    SpinEdit1 = page.Add(kNumberEdit, IDC_PASSES, {168, 347, 65, 22, kMoveY});
    const CWindowRef spinButtons = page.Add(kSpinButtons, IDC_PASSES_SPIN, {0, 0, 0, 0, kMoveY});
    spinButtons.Send(UDM_SETRANGE32, kMinPasses, kMaxPasses);
    spinButtons.Send(UDM_SETPOS32, 0, kDefaultPasses);
    SpinEdit1.Send(EM_SETLIMITTEXT, 2);
    // The buttons have taken their room out of the field.
    page.Anchor(IDC_PASSES, kMoveY);
    // The label reaches under the field's left edge, so it lies behind the field.
    ::SetWindowPos(page.Item(IDC_PASSES_LABEL), spinButtons, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    LOGFONTW bold = DescribeFont(Font());
    bold.lfWeight = FW_BOLD;
    boldFont_ = MakeFont(bold);
    page.Add(kButton, IDC_DELETE, {517, 314, 82, 24, kMoveX | kMoveY}, GetLangText(EText::Delete))
        .SetFont(boldFont_.Get());
}

bool Tfrmmain::PreTranslateMessage(MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && ::GetKeyState(VK_CONTROL) < 0) {
        ShowPage(TabSheet1.IsVisible() ? kWipePage : kShredPage);
        PageControl1.Focus();
        return true;
    }
    return HandleDialogKeys(handle_, message);
}

void Tfrmmain::UpdateActions() const {
    TabSheet1.Item(IDC_REMOVE).Enable(vtree1.IsEntrySelected());
    TabSheet1.Item(IDC_DELETE).Enable(!vtree1.IsEmpty());
}

MessageResult Tfrmmain::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_SIZE:
        if (message.wParam != SIZE_MINIMIZED)
            PlacePages();
        return 0;
    case WM_DROPFILES:
        WMDropFiles(reinterpret_cast<HDROP>(message.wParam));
        return 0;
    case WM_HELP:
        acthelpExecute();
        return TRUE;
    case WM_CLOSE:
        Destroy();
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return kNotHandled;
    }
}

bool Tfrmmain::OnCommand(int id, int /*code*/) {
    switch (id) {
    case IDC_ADD_FILES:
        actaddfileExecute();
        break;
    case IDC_ADD_FOLDER:
        actaddfolderExecute();
        break;
    case IDC_REMOVE:
        actremoveExecute();
        break;
    case IDC_DELETE:
        actdeleteExecute();
        break;
    case IDCLOSE:
        Destroy();
        break;
    case IDHELP:
        acthelpExecute();
        break;
    }
    return true;
}

MessageResult Tfrmmain::OnNotify(NMHDR& header) {
    if (header.code != TCN_SELCHANGE)
        return kNotHandled;
    ShowPage(PageControl1.Send(TCM_GETCURSEL));
    return 0;
}

void Tfrmmain::ShowPage(int index) {
    if (index == kWipePage && !TabSheet2)
        TabSheet2.emplace().Create(handle_);
    PageControl1.Send(TCM_SETCURSEL, index);
    PlacePages();
    TabSheet1.Show(index == kShredPage);
    if (TabSheet2)
        TabSheet2->Show(index == kWipePage);
    // A click on a tab leaves the focus where it is, and the space bar would press a button of the hidden page.
    if (const CWindowRef focus = ::GetFocus(); focus && !focus.IsVisible())
        PageControl1.Focus();
}

// The pages are the tab control's siblings, above it.
void Tfrmmain::PlacePages() const {
    CRect area = PageControl1.Bounds();
    PageControl1.Send(TCM_ADJUSTRECT, FALSE, &area);
    for (const HWND page : {TabSheet1.Handle(), TabSheet2 ? TabSheet2->Handle() : nullptr})
        ::SetWindowPos(page, HWND_TOP, area.left, area.top, area.Width(), area.Height(), SWP_NOACTIVATE);
    // A moved field's frame is not drawn again with its page, so the pass count would stand without one.
    ::RedrawWindow(SpinEdit1, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

// The first argument holds a path on each line.
void Tfrmmain::AddCommandLinePaths() {
    const std::vector<std::wstring> arguments = GetArguments();
    std::wstring lines = arguments.empty() ? std::wstring() : arguments.front();
    std::ranges::replace(lines, L'\r', L'\n');
    for (const std::wstring& line : Split(lines, L'\n', EEmptyPieces::Skip)) {
        // Resolving drops a name's trailing dots and blanks, so a path that is full already stays as it is.
        const std::wstring path = line.find(L":\\") == 1 ? line : GetFullPath(line);
        if (FileExists(path) || FolderExists(path))
            vtree1.AddEntry(path);
    }
}

// The entries are shown, since they may have been dropped on the other page.
void Tfrmmain::WMDropFiles(HDROP drop) {
    const ScopeExit restoreCursor{[cursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))] { ::SetCursor(cursor); }};
    for (const std::wstring& path : TakeDroppedPaths(drop))
        vtree1.AddEntry(path);
    ShowPage(kShredPage);
}

bool Tfrmmain::IsListed(const std::wstring& path) const {
    return std::ranges::any_of(vtree1.Entries(), [&](const TShredNodeData& entry) {
        return EqualsNoCase(WithoutClosingBackslash(entry.path), WithoutClosingBackslash(path));
    });
}

int Tfrmmain::Passes() const {
    return std::clamp(::_wtoi(SpinEdit1.Text().c_str()), kMinPasses, kMaxPasses);
}

void Tfrmmain::actaddfileExecute() {
    for (const std::wstring& path : BrowseForFiles(handle_, GetPlainLangText(EText::AddFiles))) {
        if (!IsListed(path))
            vtree1.AddEntry(path);
    }
}

void Tfrmmain::actaddfolderExecute() {
    if (const auto path = BrowseForFolder(handle_); path && !IsListed(*path))
        vtree1.AddEntry(*path);
}

void Tfrmmain::actremoveExecute() {
    vtree1.RemoveSelectedEntry();
    vtree1.Focus();
}

void Tfrmmain::actdeleteExecute() {
    SpinEdit1.SetText(std::to_wstring(Passes()));
    if (ShowMessage(GetPlainLangText(EText::ShredQuestion), EText::Warning, MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    // A folder can't be removed while it is the current one, which the file dialog may have made it.
    ::SetCurrentDirectoryW(GetModuleDirectory().c_str());

    std::vector<TShredNodeData> entries = vtree1.Entries();
    Tfrmprogress(entries, Passes()).DoModal(handle_);
    vtree1.RemoveShredded(entries);
    vtree1.Focus();
}

void Tfrmmain::acthelpExecute() const {
    constexpr UINT kDisplayTopic = 0;
    // Never unloaded: the viewer's window runs its code until the program ends.
    static const auto htmlHelp = FindFunction<HWND WINAPI(HWND, const wchar_t*, UINT, DWORD_PTR)>(
        LoadSystemLibrary(L"hhctrl.ocx").Release(), "HtmlHelpW");
    if (htmlHelp)
        htmlHelp(handle_, (GetModuleDirectory() + L"help.chm::/File_Shredder.htm").c_str(), kDisplayTopic, 0);
}
