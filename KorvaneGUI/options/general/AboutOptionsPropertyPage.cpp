#include "KorvaneGUI/options/general/AboutOptionsPropertyPage.h"

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/images/ImageIds.h"
#include "KorvaneGUI/res/options/OptionIds.h"
#include "KorvaneGUI/shell/controls/ProgramVersion.h"
#include "KorvaneGUI/shell/controls/WebAddress.h"
#include "KorvaneGUI/shell/controls/image/ImageFilters.h"

namespace {

// In pixels at 96 dpi.
constexpr int kHeadingHeight = 16;
constexpr int kLogoSize = 48;
constexpr CPoint kLogoCorner{25, 15};
constexpr int kCreditHeight = 15;

FontHandle MakeHeadingFont() {
    return MakeFont({.lfHeight = -ScaleY(kHeadingHeight),
                     .lfWeight = FW_BOLD,
                     .lfCharSet = DEFAULT_CHARSET,
                     .lfFaceName = L"Verdana"});
}

ATLX::CImage MakeLogo() {
    ATLX::CImage source;
    ATLX::CImage logo;
    if (source.Load(IDB_LOGO) && logo.Create(ScaleX(kLogoSize), ScaleY(kLogoSize))) {
        PremultiplyAlpha(source);
        ResampleImage(source, logo);
    }
    return logo;
}

// The maker's own translations get no credit line.
bool NamesTheMaker(const std::wstring& credit) {
    return credit.find(L"Halvenor") != credit.npos || credit.find(L"halvenor") != credit.npos;
}

void ShowLink(CWindowRef label, int labelTextId, CHyperLink& link, int addressId) {
    const std::wstring address = LoadWebAddress(addressId);
    label.SetText(LoadText(labelTextId));
    label.Show(!address.empty());
    link.SetText(address);
    link.SetTarget(address);
    link.Show(!address.empty());
}

}  // namespace

MessageResult CFocusKiller::OnMessage(const SMessage& message) {
    if (message.id != WM_KILLFOCUS)
        return kNotHandled;
    ModifyStyle(WS_TABSTOP, 0);
    return 0;
}

CAboutOptionsPropertyPage::CAboutOptionsPropertyPage() : COptionsPage(IDD_ABOUT, IDS_TAB_ABOUT) {}

void CAboutOptionsPropertyPage::RefreshTexts() {
    Item(IDC_ABOUT_NAME).SetText(LoadText(IDS_ABOUT_PRODUCT_NAME));
    Item(IDC_ABOUT_VERSION).SetText(L"v" + GetProgramVersionText());
    Item(IDC_ABOUT_RIGHTS).SetText(LoadText(IDS_ABOUT_RIGHTS));
    ShowLink(Item(IDC_ABOUT_PRODUCT_LABEL), IDS_ABOUT_PRODUCT_PAGE, productLink_, IDS_PRODUCT_PAGE_URL);
    ShowLink(Item(IDC_ABOUT_MAKER_LABEL), IDS_ABOUT_MAKER_SITE, makerLink_, IDS_MAKER_SITE_URL);
    Item(IDC_ABOUT_SEPARATOR).Show((productLink_.Style() | makerLink_.Style()) & WS_VISIBLE);
    ShowCredit();
}

void CAboutOptionsPropertyPage::OnInitDialog() {
    headingFont_ = MakeHeadingFont();
    Item(IDC_ABOUT_NAME).SetFont(headingFont_.Get());
    logo_ = MakeLogo();
    productLink_.Attach(Item(IDC_ABOUT_PRODUCT_LINK));
    makerLink_.Attach(Item(IDC_ABOUT_MAKER_LINK));
    focusKiller_.Subclass(Item(IDC_ABOUT_FIRST_FOCUS));
    for (const int id : {IDC_ABOUT_SEPARATOR, IDC_ABOUT_PRODUCT_LABEL, IDC_ABOUT_PRODUCT_LINK, IDC_ABOUT_MAKER_LABEL,
                         IDC_ABOUT_MAKER_LINK})
        linkBlock_[id] = Item(id).Bounds();
    RefreshTexts();
}

MessageResult CAboutOptionsPropertyPage::OnMessage(const SMessage& message) {
    if (message.id != WM_PAINT)
        return kNotHandled;
    logo_.AlphaBlendDraw(CPaintDC(*this), {ScaleX(kLogoCorner.x), ScaleY(kLogoCorner.y)});
    return 0;
}

void CAboutOptionsPropertyPage::ShowCredit() const {
    const std::wstring text = LoadText(IDS_TRANSLATOR_CREDIT);
    const bool shown = !NamesTheMaker(text);
    const CRect rights = Item(IDC_ABOUT_RIGHTS).Bounds();
    const CWindowRef credit = Item(IDC_ABOUT_CREDIT);
    credit.SetText(text);
    credit.Move({rights.left, rights.bottom, rights.right, rights.bottom + ScaleY(kCreditHeight)});
    credit.Show(shown);
    for (const auto& [id, place] : linkBlock_)
        Item(id).Move(place.Offset(0, shown ? kCreditHeight : 0));
}
