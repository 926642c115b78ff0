#pragma once

#include <cstdint>
#include <string>

#include "KorvaneGUI/shell/operations/DefragSchedule.h"

std::wstring GetFileSystemText(const std::wstring& name);

// As in "12.5 GB (25%)". The format takes the gigabytes as a text and the share of the size as a number.
std::wstring GetSpaceText(unsigned formatId, int64_t bytes, int64_t size);

std::wstring GetQueuedText(PendingOperation::EKind kind);
