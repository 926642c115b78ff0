#pragma once

#include <string>
#include <utility>

#include "KorvaneLib/status/Status.h"

// A running verification. The checker counts each phase from 0 again, so there is a text but no overall progress.
class ChkdskStatus final : public IStatus {
public:
    ChkdskStatus(std::wstring text, std::wstring resultText)
        : text_(std::move(text)), resultText_(std::move(resultText)) {}

    bool HasResultDetails() const override { return !resultText_.empty(); }
    std::wstring GetText() const override { return text_; }
    std::wstring GetResultText() const override { return resultText_.empty() ? text_ : resultText_; }
    std::wstring GetMessage() const override { return {}; }
    EOperationType GetOperationType() const override { return EOperationType::Verification; }
    EOperationState GetState() const override { return state_; }
    double GetProgress() const override { return 0; }

private:
    std::wstring text_;
    std::wstring resultText_;
    EOperationState state_ = EOperationState::Running;
};
