#pragma once

#include <windows.h>

constexpr int kNoCaption = 0;

// A box in the middle of its owner, with a text and a caption from the string table.
int ShowMessage(HWND owner, int textId, int captionId, UINT type = MB_OK);
bool AskYesOrNo(HWND owner, int textId, int captionId, UINT icon = 0);

// Logs and shows a text of the string table, followed by the system's words for the result.
void ReportFailure(HWND owner, const char* logName, int prefixId, HRESULT result);
