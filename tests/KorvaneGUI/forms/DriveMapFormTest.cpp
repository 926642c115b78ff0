#include <windows.h>

#include <memory>

#include "KorvaneGUI/drivemap/forms/DriveMapForm.h"
#include "KorvaneGUI/drivemap/forms/DriveMapLegendTabForm.h"
#include "KorvaneGUI/res/drivemap/DriveMapIds.h"
#include "KorvaneGUI/shell/controls/image/Image.h"
#include "tests/support/Test.h"

namespace {

struct SHiddenParent : CWindow {
    SHiddenParent() { Create({L"Parent"}, {.parent = HWND_MESSAGE, .style = 0}); }
};

}  // namespace

TEST_CASE("without a navigator the drive map shows its background and edge, and the mouse does nothing") {
    const SHiddenParent parent;
    CDriveMapForm form;
    form.Create(parent.Handle());
    form.SetColorStorage(std::make_shared<CDriveMapColorStorage>());
    form.Initialize(nullptr);
    form.Rebuild();
    ::SetWindowPos(form.Handle(), nullptr, 0, 0, 300, 200, SWP_NOZORDER);
    for (const UINT click : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN})
        ::SendMessageW(form.Handle(), click, 0, MAKELPARAM(50, 50));

    ATLX::CImage picture;
    REQUIRE(picture.Create(100, 60));
    const ATLX::CImageDC dc(picture);
    DRAWITEMSTRUCT item{.CtlType = ODT_STATIC, .CtlID = IDC_DRIVE_MAP, .hDC = dc, .rcItem = {0, 0, 100, 60}};
    ::SendMessageW(form.Handle(), WM_DRAWITEM, IDC_DRIVE_MAP, reinterpret_cast<LPARAM>(&item));
    CHECK(::GetPixel(dc, 50, 30) == RGB(244, 244, 244));
    CHECK(::GetPixel(dc, 0, 0) != RGB(244, 244, 244));
}

TEST_CASE("without a navigator the legend's buttons stay pressable and highlight nothing") {
    const SHiddenParent parent;
    CDriveMapLegendTabForm legend;
    legend.Create(parent.Handle());
    legend.SetColorStorage(std::make_shared<CDriveMapColorStorage>());
    EBlockState highlighted = EBlockState::Fragmented;
    legend.LegendChangedSignal.Connect([&](EBlockState state) { highlighted = state; });
    ::SendMessageW(legend.Handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    CHECK(highlighted == EBlockState::None);
}

TEST_CASE("the map keeps room for a row of the smallest built-in view, whatever size of block is stored") {
    const SHiddenParent parent;
    CDriveMapForm form;
    form.Create(parent.Handle());
    form.SetColorStorage(std::make_shared<CDriveMapColorStorage>());
    form.Initialize(nullptr);
    const struct { int blockHeight, rowHeight; } cases[] = {{10, 11}, {8, 9}, {14, 15}, {1, 9}, {0, 9}};
    for (const auto& c : cases) {
        CAPTURE(c.blockHeight);
        form.SetLook({.minBlockWidth = c.blockHeight, .minBlockHeight = c.blockHeight});
        form.Rebuild();
        CHECK(form.GetMinimumRowHeight() == c.rowHeight);
    }
}
