#include "KorvaneGUI/shell/drive/page/StatusLayout.h"

#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/controls/DialogUnits.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/Public/Common/text/Numbers.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/volume/FragmentedPercent.h"

namespace {

constexpr int kTextColumnUnits = 42;

// Pixels at 96 dpi.
constexpr int kMargin = 16;
constexpr int kRightMargin = 8;
constexpr int kGapBelowTitle = 24;
constexpr int kGap = 6;
constexpr int kLineGap = 3;

constexpr UINT kTitleFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_PATH_ELLIPSIS;
constexpr UINT kLineFormat = DT_SINGLELINE | DT_NOPREFIX;

std::wstring FormatCount(int64_t count) {
    return FormatByteSize(count, 0, EByteScale::Bytes, EUnitName::Hidden);
}

// Fills a layout from the top down.
class CStatusComposer {
public:
    CStatusComposer(CDCRef dc, int width) : dc_(dc), right_(width - ScaleX(kRightMargin)) {}

    void Skip(int pixels) { layout_.height += ScaleY(pixels); }
    void AddTitle(std::wstring title) { layout_.height += Place(std::move(title), textColumn_, right_, kTitleFormat); }

    void AddLine(std::wstring text, UINT format = kLineFormat) {
        layout_.height += Place(std::move(text), ScaleX(kMargin), right_, format);
    }

    void AddSection(UINT headerId, const FileListInfo& totals, const SVolumeProperties& drive) {
        AddLine(LoadText(headerId));
        Skip(kGap);
        AddFigure(FormatCount(totals.files),
                  Format(L"%s (%s)", LoadText(IDS_FRAGMENTED_FILES), FormatByteSize(totals.bytes, 1)));
        AddFigure(FormatCount(totals.fragments), LoadText(IDS_TOTAL_FRAGMENTS));
        AddFigure(Format(L"%.0f%%", GetFragmentedPercent(totals.bytes, drive)), LoadText(IDS_FRAGMENTATION));
    }

    void AddButton(int height) {
        layout_.button = CPoint(textColumn_, layout_.height);
        layout_.height += height;
    }

    SStatusLayout Take() { return std::move(layout_); }

private:
    void AddFigure(std::wstring value, std::wstring label) {
        Place(std::move(label), textColumn_, right_, kLineFormat);
        layout_.height += Place(std::move(value), 0, textColumn_ - ScaleX(kGap), kLineFormat | DT_RIGHT);
        Skip(kLineGap);
    }

    int Place(std::wstring text, int left, int right, UINT format) {
        const int height = dc_.Measure(text, format, right - left).cy;
        layout_.texts.push_back({std::move(text), {left, layout_.height, right, layout_.height + height}, format});
        return height;
    }

    const CDCRef dc_;
    const int right_;
    const int textColumn_ = SDialogUnits().X(kTextColumnUnits);
    SStatusLayout layout_;
};

}  // namespace

SStatusLayout LayOutStatus(const SOperationSummary& summary, CDCRef dc, int width, std::optional<int> buttonHeight) {
    CStatusComposer panel(dc, width);
    panel.Skip(kMargin);
    panel.AddTitle(summary.lastStatus ? summary.lastStatus->GetResultText() : std::wstring());
    panel.Skip(kGapBelowTitle);
    if (summary.results) {
        panel.AddSection(IDS_ANALYSIS_RESULTS, *summary.results, summary.drive);
        panel.Skip(kGap);
        if (buttonHeight)
            panel.AddButton(*buttonHeight);
        panel.Skip(kGap);
    }
    if (summary.currentVisible)
        panel.AddSection(IDS_CURRENT_STATE, summary.current, summary.drive);
    if (!summary.message.empty()) {
        panel.Skip(2 * kGap);
        panel.AddLine(summary.message, kLineFormat | DT_PATH_ELLIPSIS);
    }
    panel.Skip(kMargin);
    return panel.Take();
}
