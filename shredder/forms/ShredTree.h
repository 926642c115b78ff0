#pragma once

#include <optional>
#include <string>
#include <vector>

#include "WinKit/ui/DeviceContext.h"
#include "WinKit/ui/Window.h"
#include "WinKit/ui/controls/ListView.h"
#include "shredder/forms/ShredNodeData.h"

// The entries to shred, with the contents of folders below them in grey. Windows has no tree with columns, so this is
// a virtual list view of the rows that are showing; a folder is read when it is opened.
class CShredTree : public CWindow {
public:
    void Attach(HWND listView);

    // A folder is added closed.
    void AddEntry(const std::wstring& path);
    std::vector<TShredNodeData> Entries() const;
    bool IsEmpty() const { return rows_.empty(); }
    // Takes the entries as a run left them, in the order that Entries gave: those that were shredded go, and the
    // folders that stay are read again, since a run that failed may have taken some of their contents.
    void RemoveShredded(const std::vector<TShredNodeData>& entries);

    bool IsEntrySelected() const;
    void RemoveSelectedEntry();

private:
    struct SRow {
        TShredNodeData data;
        int depth = 0;
        bool isFolder = false;
        bool open = false;
        std::optional<bool> hasChildren{};

        static SRow For(const std::wstring& path, int depth);
        bool CanOpen();
    };

    MessageResult OnMessage(const SMessage& message) override;
    MessageResult OnReflected(const SMessage& message) override;
    bool OnKey(WPARAM key);
    bool OnMouseDown(const SMessage& message);

    void ListFolder(int row);
    void CloseFolder(int row);
    void ReadAgain(int row);
    void Toggle(int row);
    int EndOfSubtree(int row) const;
    void Erase(int first, int end);
    void ShowRows();
    void Select(int row) const;
    int SelectedRow() const { return List().NextRow(LVNI_SELECTED); }

    void FitNameColumn() const;
    void Describe(LVITEMW& item);
    LRESULT DrawNode(NMLVCUSTOMDRAW& draw);
    CRect ButtonArea(int row) const;
    void DrawIcon(HDC dc, int row) const;

    CListViewRef List() const { return CListViewRef(handle_); }

    std::vector<SRow> rows_;
};
