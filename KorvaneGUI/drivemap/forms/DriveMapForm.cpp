#include "KorvaneGUI/drivemap/forms/DriveMapForm.h"

#include <algorithm>
#include <utility>

#include "KorvaneGUI/drivemap/model/DriveMap.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/drivemap/DriveMapIds.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Text.h"
#include "WinKit/ui/DeviceContext.h"

using namespace GraphicalDriveMap;

namespace {

constexpr COLORREF kBackground = RGB(244, 244, 244);
constexpr UINT_PTR kMapTool = 1;
constexpr int kBorder = 1;

std::shared_ptr<IDriveMapBlockAbstractFactory> MakeBlockFactory(const SDriveMapLook& look) {
    switch (look.drawingMode) {
    case EDriveMapDrawingMode::Plain:
        return std::make_shared<CPlainDriveMapBlockFactory>(look.minBlockWidth, look.minBlockHeight);
    case EDriveMapDrawingMode::Gradient:
        return std::make_shared<CGradientDriveMapBlockFactory>(look.minBlockWidth, look.minBlockHeight);
    }
    return nullptr;
}

int SmallestBuiltInBlockHeight() {
    CDriveMapSettings original;
    original.settingsMode = EDriveMapSettingsMode::Original;
    return original.Resolve().minBlockHeight;
}

std::wstring DescribeBlock(std::optional<int64_t> files) {
    if (!files)
        return LoadText(IDS_BLOCK_DATA_PENDING);
    return *files == 0 ? LoadText(IDS_NO_FILES_IN_BLOCK)
                       : ExpandInserts(LoadText(IDS_FILES_IN_BLOCK), {std::to_wstring(*files)});
}

}  // namespace

CDriveMapForm::CDriveMapForm() : CDialog(IDD_DRIVE_MAP) {}

void CDriveMapForm::Initialize(std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
    inspector_.Initialize(navigator_);
    // Without one there is no map, and only the background and the edge are drawn.
    if (!navigator_)
        return;

    // Hidden, the tip asks for its text again when it is next shown.
    connections_ += inspector_.BlockFileCountsChangedSignal.Connect([this] { tooltip_.Hide(); });
    connections_ += navigator_->SelectedBlockClearedSignal.Connect([this] { map_.Invalidate(); });
    connections_ += navigator_->DriveMapUpdatedSignal.Connect([this](wchar_t) { map_.Invalidate(); });
    connections_ += navigator_->CurrentVolumeChangedSignal.Connect([this](const auto&...) { ClearHover(); });
    connections_ += navigator_->LongTaskStartedSignal.Connect([this] { ClearHover(); });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT) { RepaintMap(); });
    connections_ += navigator_->GetDriveMap().GetSelectionHandler().DisplayModeChangedSignal.Connect(
        [this](CDriveMapSelectionHandler::EDisplayMode mode) { selectionFilter_->displayMode = mode; });
    BuildProviderChain();
}

int CDriveMapForm::GetMinimumRowHeight() const {
    return std::max(renderer_.GetCellHeight(), SmallestBuiltInBlockHeight() + CBasicRenderer::kGap);
}

void CDriveMapForm::Rebuild() {
    renderer_.SetBlockFactory(MakeBlockFactory(look_));
    BuildProviderChain();
    Layout();
    map_.Invalidate();
}

void CDriveMapForm::Redraw() const {
    if (IsVolumeAnalyzed())
        RepaintMap();
}

void CDriveMapForm::OnInitDialog() {
    map_ = Item(IDC_DRIVE_MAP);
    tooltip_.Create(*this);
    tooltip_.SetTool(kMapTool, {}, nullptr);
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { RepaintMap(); });
}

MessageResult CDriveMapForm::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_DESTROY:
        connections_.Clear();
        inspector_.Shutdown();
        return kNotHandled;
    case WM_SIZE:
        if (message.wParam == SIZE_RESTORED || message.wParam == SIZE_MAXIMIZED)
            Layout();
        return 0;
    case WM_DRAWITEM:
        OnDrawItem(message.Data<DRAWITEMSTRUCT>());
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(message.Point());
        return 0;
    case WM_MOUSELEAVE:
        ClearHover();
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(message.Point());
        return 0;
    case WM_RBUTTONDOWN:
        OnRightButtonDown();
        return 0;
    default:
        return kNotHandled;
    }
}

MessageResult CDriveMapForm::OnNotify(NMHDR& header) {
    if (header.code != TTN_GETDISPINFOW)
        return kNotHandled;
    OnTooltipText(NotificationAs<NMTTDISPINFOW>(header));
    return 0;
}

// A stored mode that is neither bars nor blocks changes nothing: the map goes on as it was drawn until then.
void CDriveMapForm::BuildProviderChain() {
    if (!navigator_)
        return;
    const bool knownMode = look_.mode == EDriveMapMode::Blocks || look_.mode == EDriveMapMode::Bars;
    if (!knownMode && blockHighlight_)
        return;
    CDriveMap& model = navigator_->GetDriveMap();
    const auto source = std::make_shared<CCopyDataProvider>([&model] { return model.GetBlocks(); });
    blockHighlight_ = std::make_shared<CBlockHighlightDataProviderDecorator>(source);
    selectionFilter_ =
        std::make_shared<CSelectionModeFilterDataProviderDecorator>(blockHighlight_, model.GetSelectionHandler());
    std::shared_ptr<IDataProvider> chain =
        std::make_shared<CSeparateSelectedBlocksDataProviderDecorator>(selectionFilter_);
    if (look_.mode == EDriveMapMode::Bars)
        chain = std::make_shared<CBarMergeDataProviderDecorator>(chain);
    renderer_.SetDataProvider(chain);
}

// The chain of providers marks blocks as faded only while something is highlighted.
std::shared_ptr<IColorStorage> CDriveMapForm::BuildColorChain() const {
    std::shared_ptr<IColorStorage> chain = std::make_shared<CBasicColorStorage>(colors_);
    if (!IsVolumeAnalyzed())
        chain = std::make_shared<CGrayscaleColorStorageDecorator>(chain);
    return std::make_shared<CFadingColorStorageDecorator>(chain);
}

void CDriveMapForm::Layout() {
    CRect area = ClientRect().Inflated(-2 * ::GetSystemMetrics(SM_CXEDGE), -::GetSystemMetrics(SM_CYEDGE));
    renderer_.SetRect(area);
    if (navigator_) {
        const int blockCount = renderer_.GetColumns() * renderer_.GetRows();
        navigator_->GetDriveMap().SetBlockCount(blockCount);
        inspector_.SetBlockCount(blockCount);
        area = {area.TopLeft(),
                CSize(renderer_.GetDrawnWidth() + 2 * kBorder, renderer_.GetDrawnHeight() + 2 * kBorder)};
    }
    map_.Move(area.Offset(-kBorder, 0));
    tooltip_.MoveTool(kMapTool, map_.Bounds());
}

void CDriveMapForm::OnDrawItem(const DRAWITEMSTRUCT& item) {
    CRect area = item.rcItem;
    const CBufferedDC dc{item.hDC, area};
    dc.Fill(area, kBackground);
    ::DrawEdge(dc, &area, EDGE_SUNKEN, BF_RECT | BF_FLAT);
    if (!navigator_)
        return;
    if (!navigator_->GetDriveMap().GetBlocks()) {
        renderer_.RenderNotice(dc, LoadText(IDS_MAP_NO_DATA));
        return;
    }
    blockHighlight_->highlightedBlock = inspector_.GetSelectedBlock();
    renderer_.SetColorStorage(BuildColorChain());
    renderer_.Render(dc);
}

void CDriveMapForm::OnMouseMove(CPoint point) {
    TrackMouseLeave();
    if (!inspector_.IsEnabled())
        return;

    const int block = BlockAt(point);
    // Gets the counting under way before the tip is due.
    if (block != kNoBlock)
        inspector_.GetBlockData(block);
    if (std::exchange(hoverBlock_, block) == block)
        return;
    renderer_.SetHoverPoint(block != kNoBlock ? std::optional{ToMap(point)} : std::nullopt);
    tooltip_.Hide();
    RepaintMap();
}

void CDriveMapForm::ClearHover() {
    hoverBlock_ = kNoBlock;
    renderer_.SetHoverPoint(std::nullopt);
    RepaintMap();
}

void CDriveMapForm::OnLeftButtonDown(CPoint point) {
    if (const int block = BlockAt(point); block != kNoBlock)
        inspector_.SelectBlock(block);
    map_.Invalidate();
}

void CDriveMapForm::OnRightButtonDown() {
    if (inspector_.IsEnabled())
        inspector_.ClearSelection();
}

void CDriveMapForm::OnTooltipText(NMTTDISPINFOW& request) {
    tooltipText_ = hoverBlock_ == kNoBlock ? std::wstring{} : DescribeBlock(inspector_.GetBlockData(hoverBlock_));
    request.lpszText = tooltipText_.data();
}

int CDriveMapForm::BlockAt(CPoint formPoint) const {
    const CPoint point = ToMap(formPoint);
    return map_.ClientRect().Contains(point) ? renderer_.HitTest(point) : kNoBlock;
}

bool CDriveMapForm::IsVolumeAnalyzed() const {
    const auto volume = navigator_ ? navigator_->GetCurrentVolume() : nullptr;
    return volume && volume->IsAnalyzed();
}
