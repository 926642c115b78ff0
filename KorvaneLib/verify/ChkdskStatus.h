#pragma once

#include <string>
#include <utility>

#include "KorvaneLib/status/Status.h"

// A running verification. The checker counts each phase from 0 again, so there is a text but no overall progress.
class ChkdskStatus final : public IStatus {
public:
    explicit ChkdskStatus(std::wstring text) : text_(std::move(text)) {}

    bool HasResultDetails() const override { return false; }
    std::wstring GetText() const override { return text_; }
    std::wstring GetResultText() const override { return text_; }
    std::wstring GetMessage() const override { return {}; }
    EOperationType GetOperationType() const override { return EOperationType::Verification; }
    EOperationState GetState() const override { return EOperationState::Running; }
    double GetProgress() const override { return 0; }

private:
    std::wstring text_;
};
