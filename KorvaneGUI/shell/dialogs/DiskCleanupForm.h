#pragma once

#include <cstdint>
#include <memory>

#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"

class CVolumeNavigator;

struct SCleanupOptions {
    bool showPrompt = true;
    bool emptyWithoutAsking = false;  // the remembered answer
};

// Offers to empty the Recycle Bins before a defragmentation. DoModal gives IDYES, IDNO or IDCANCEL, and shows nothing
// when the bins are empty or the answer is remembered.
class CDiskCleanupForm : public CDialog {
public:
    // The options are changed as the user answers.
    CDiskCleanupForm(SCleanupOptions& options, std::shared_ptr<CVolumeNavigator> navigator);

private:
    void OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void SetTexts(int64_t size) const;
    void RememberAnswer(bool empty);
    void EmptyRecycleBin();
    void OnCancel();
    void OnOperationStarted();
    void ShowWorking() const;
    void Finish(int result);

    SCleanupOptions& options_;
    const SCleanupOptions initialOptions_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    bool running_ = false;
    bool cancelled_ = false;
    CConnections connections_;
};
