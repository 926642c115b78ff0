#pragma once

#include <string>
#include <string_view>

#include "KorvaneLib/status/Status.h"

// What the final record of a defragmentation says about files that failed.
enum class EResultDetail { None, NoFilesDefragmented, SomeFilesNotDefragmented };

class OperationStatus final : public IStatus {
public:
    OperationStatus(EOperationType type, EOperationState state, EResultDetail detail = EResultDetail::None);
    // A running record.
    OperationStatus(EOperationType type, double progress, std::wstring_view text = {});

    bool HasResultDetails() const override;
    std::wstring GetText() const override;
    std::wstring GetResultText() const override;
    std::wstring GetMessage() const override;
    EOperationType GetOperationType() const override { return type_; }
    EOperationState GetState() const override { return state_; }
    double GetProgress() const override { return progress_; }

    EResultDetail GetDetail() const { return detail_; }
    const std::wstring& GetRawMessage() const { return text_; }

private:
    double progress_ = 0;
    EOperationType type_;
    EOperationState state_;
    EResultDetail detail_ = EResultDetail::None;
    std::wstring text_;
};
