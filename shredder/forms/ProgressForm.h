#pragma once

#include <span>
#include <string>

#include "shredder/forms/Form.h"
#include "shredder/forms/ShredNodeData.h"
#include "shredder/tool/Tool.h"

// The modal dialog that shreds the entries in turn and marks those that are done. After a failure it stays open.
class Tfrmprogress : public TForm {
public:
    Tfrmprogress(std::span<TShredNodeData> entries, int passes);

private:
    void FormCreate() override;
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;

    void Timer1Timer();
    void BitBtn1Click();
    bool FormCloseQuery() const { return !tool_.Active(); }
    void StartNextEntry();
    void EntryFinished(bool succeeded);
    bool IsOver() const { return remaining_.empty() || cancelled_; }

    void AddMemoLine(const std::wstring& line) const;
    void AppendToMemo(const std::wstring& text) const;

    CWindowRef Memo1;
    CWindowRef Gauge1;
    CWindowRef BitBtn1;

    std::span<TShredNodeData> remaining_;  // The current entry is the first.
    const int passes_;
    bool cancelled_ = false;
    bool anyFailed_ = false;
    CTool tool_;
};
