#include "KorvaneLib/Public/Common/GuardedCall.h"

#include <exception>

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Error.h"
#include "WinKit/Text.h"

std::optional<SCaughtException> CallGuarded(const char* function, const std::function<void()>& call) {
    using enum SCaughtException::EKind;
    try {
        call();
        return std::nullopt;
    } catch (const CAtlException& error) {
        LOG_AS(function, 1, L"CAtlException caught HRESULT=0x%08x.", error.Result());
        return SCaughtException{Atl, error.Result(), FormatHResultMessage(error.Result())};
    } catch (const std::exception& error) {
        LOG_AS(function, 1, L"std::exception caught: %S", error.what());
        return SCaughtException{Standard, E_FAIL, Widen(error.what())};
    } catch (unsigned code) {
        LOG_AS(function, 1, L"Plain C exception caught code=0x%08x.", code);
        const HRESULT result = HRESULT_FROM_WIN32(code);
        return SCaughtException{ErrorCode, result, FormatHResultMessage(result)};
    } catch (...) {
        LOG_AS(function, 1, L"Unknown exception.");
        return SCaughtException{Unknown, E_FAIL, L"Unknown exception."};
    }
}
