#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KorvaneGUI/shell/drive/page/OperationSummary.h"
#include "WinKit/ui/DeviceContext.h"

// The texts of the status panel in their places.
struct SStatusLayout {
    struct SText {
        std::wstring text;
        CRect area;
        UINT format;
    };

    std::vector<SText> texts;
    std::optional<CPoint> button;
    int height = 0;
};

// Measures in the selected font. A button that is offered stands below the results.
SStatusLayout LayOutStatus(const SOperationSummary& summary, CDCRef dc, int width, std::optional<int> buttonHeight);
