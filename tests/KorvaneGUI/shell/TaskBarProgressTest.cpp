#include "KorvaneGUI/shell/dialogs/TaskBarProgressUpdater.h"

#include <string>

#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/status/OperationStatus.h"
#include "WinKit/Format.h"
#include "tests/support/Test.h"

namespace {

// Notes what the button is told, as "state 2" or "value 55/100".
class CFakeTaskbarList final : public ITaskbarList3 {
public:
    std::wstring notes;

    HRESULT STDMETHODCALLTYPE SetProgressState(HWND, TBPFLAG state) override {
        notes += Format(L"state %d ", state);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG completed, ULONGLONG total) override {
        notes += Format(L"value %I64u/%I64u ", completed, total);
        return S_OK;
    }

    // The object lives on the test's stack.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return E_NOTIMPL; }
};

CComPtr<ITaskbarList3> Lend(CFakeTaskbarList& taskbarList) {
    CComPtr<ITaskbarList3> pointer;
    *pointer.Put() = &taskbarList;
    return pointer;
}

}  // namespace

TEST_CASE("the taskbar button shows no bar until an operation reports, and then follows each state of it") {
    using enum EOperationState;
    const struct {
        std::shared_ptr<IStatus> status;
        std::wstring shown;
    } cases[] = {
        {std::make_shared<OperationStatus>(EOperationType::Defrag, Started), L"state 2 "},
        {std::make_shared<OperationStatus>(EOperationType::Defrag, 0.555), L"value 55/100 "},
        {std::make_shared<OperationStatus>(EOperationType::Defrag, 1.0), L"value 100/100 "},
        {std::make_shared<OperationStatus>(EOperationType::Defrag, Paused), L"state 8 "},
        {std::make_shared<OperationStatus>(EOperationType::Defrag, Resumed), L"state 2 "},
        {std::make_shared<OperationStatus>(EOperationType::Defrag, Finished), L"state 0 "},
        {std::make_shared<OperationStatus>(EOperationType::Analysis, Aborted), L"state 0 "},
        {std::make_shared<OperationStatus>(EOperationType::Analysis, Failed), L"state 0 "},
    };
    CFakeTaskbarList taskbarList;
    const auto navigator = std::make_shared<CVolumeNavigator>();
    CTaskBarProgressUpdater updater;
    updater.Initialize(nullptr, navigator, Lend(taskbarList));
    CHECK(taskbarList.notes.empty());
    for (const auto& c : cases) {
        CAPTURE(c.shown);
        navigator->StatusChangedSignal(L'D', c.status);
        CHECK(std::exchange(taskbarList.notes, {}) == c.shown);
    }
}

TEST_CASE("without a navigator the taskbar button is left alone") {
    CFakeTaskbarList taskbarList;
    CTaskBarProgressUpdater updater;
    updater.Initialize(nullptr, nullptr, Lend(taskbarList));
    CHECK(taskbarList.notes.empty());
}
