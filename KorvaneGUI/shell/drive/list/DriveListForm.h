#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KorvaneGUI/shell/drive/list/DriveListView.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"

class CVolume;
class CVolumeNavigator;
class IStatus;
struct FileListInfo;
struct SVolumeProperties;

// The top pane of the main window: a row for each volume. The first selected row is the navigator's current volume.
class CDriveListForm : public CDialog {
public:
    CDriveListForm();

    void Initialize(std::shared_ptr<CVolumeNavigator> navigator);

    // In the order of the rows, without the drives that have just gone.
    std::vector<std::shared_ptr<CVolume>> GetSelectedVolumes() const;
    void ShowOperationStatus(wchar_t letter, const std::shared_ptr<IStatus>& status);

    // The height at which every row shows.
    Signal<int> NeededHeightSignal;

private:
    enum class EColumn { Drive, FileSystem, Capacity, Used, FreeSpace, Fragmentation, Status };

    struct SRow {
        std::shared_ptr<IStatus> status;
        bool showFragmentation = false;
    };

    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    MessageResult OnNotify(NMHDR& header) override;
    void OnLanguageChanged();
    int GetNeededHeight() const;
    void FitColumns() const;
    void KeepCurrentRowInView() const;

    void OnVolumesMapChange();
    void AddRow(wchar_t letter, const CVolume& volume);
    void RemoveRow(int row);
    void SetCell(wchar_t letter, EColumn column, const std::wstring& text) const;
    void UpdateDriveInformation(wchar_t letter, const SVolumeProperties& properties) const;

    void OnFileListInfo(wchar_t letter, const FileListInfo& info) const;
    void FollowAnalysis(wchar_t letter, const IStatus& status);
    void ShowFragmentation(const CVolume& volume, const FileListInfo& info) const;

    void OnSelectionChanged();
    void SelectRowOf(wchar_t letter);
    void SelectCurrentVolumeRow();
    void WhileSelecting(const std::function<void()>& action);

    std::shared_ptr<CVolumeNavigator> navigator_;
    CDriveListView listView_;
    HIMAGELIST icons_ = nullptr;  // the list's own; one for each letter
    std::map<wchar_t, SRow> rows_;
    wchar_t defaultLetter_;
    bool selecting_ = false;  // the form itself is changing the selection or the current volume
    CConnections connections_;
};
