#include "KorvaneLib/Public/Common/system/Wow64FsRedirectorDisabler.h"

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Handle.h"

namespace {

const auto kDisable =
    FindFunction<BOOL WINAPI(void**)>(::GetModuleHandleW(L"kernel32"), "Wow64DisableWow64FsRedirection");
const auto kRevert = FindFunction<BOOL WINAPI(void*)>(::GetModuleHandleW(L"kernel32"), "Wow64RevertWow64FsRedirection");

}  // namespace

void Wow64FsRedirectorDisabler::Acquire(bool switchOff) {
    if (!switchOff || !kDisable || !kRevert) {
        LOG(1, L"Wow64DisableWow64FsRedirection skipped.");
        return;
    }
    acquired_ = kDisable(&token_);
    if (acquired_)
        LOG(1, L"Wow64DisableWow64FsRedirection succeeded (token: 0x%08p).", token_);
    else
        LOG(1, L"Wow64DisableWow64FsRedirection failed with error code: 0x%08x.", LastErrorResult());
}

void Wow64FsRedirectorDisabler::Release() {
    if (!acquired_)
        LOG(1, L"Wow64RevertWow64FsRedirection skipped.");
    else if (kRevert(token_))
        LOG(1, L"Wow64RevertWow64FsRedirection succeeded.");
    else
        LOG(1, L"Wow64RevertWow64FsRedirectione failed with error code: 0x%08x.", LastErrorResult());
}
