#include "KorvaneGUI/shell/frame/MessageBoxes.h"

#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

int ShowMessage(HWND owner, int textId, int captionId, UINT type) {
    return CenteredMessageBox(owner, LoadText(textId), LoadText(captionId), type);
}

bool AskYesOrNo(HWND owner, int textId, int captionId, UINT icon) {
    return ShowMessage(owner, textId, captionId, MB_YESNO | icon) == IDYES;
}

void ReportFailure(HWND owner, const char* logName, int prefixId, HRESULT result) {
    const std::wstring message = LoadText(prefixId) + L' ' + FormatHResultMessage(result);
    LOG_AS(logName, 1, L"%s", message);
    CenteredMessageBox(owner, message, {}, MB_ICONERROR);
}
