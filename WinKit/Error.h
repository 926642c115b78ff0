#pragma once

#include <windows.h>

#include <string>

// A failure that travels as an exception to the top of an operation, where it becomes the result again.
class CAtlException {
public:
    explicit CAtlException(HRESULT result) : result_(result) {}

    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

// The thread's last error as an HRESULT. A call that failed without setting one still gives a failure.
inline HRESULT LastErrorResult() {
    const DWORD error = ::GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// The system's text for a result, without a closing line break; its number when the system has none.
std::wstring FormatHResultMessage(HRESULT result);

inline void ThrowIf(bool failed, HRESULT result) {
    if (failed)
        throw CAtlException(result);
}

inline void ThrowIfFailed(HRESULT result) {
    ThrowIf(FAILED(result), result);
}

inline void ThrowLastErrorIf(bool failed) {
    if (failed)
        throw CAtlException(LastErrorResult());
}

// Gives the thread its last error back when the scope is left.
class CLastErrorKeeper {
public:
    CLastErrorKeeper() = default;
    CLastErrorKeeper(const CLastErrorKeeper&) = delete;
    CLastErrorKeeper& operator=(const CLastErrorKeeper&) = delete;
    ~CLastErrorKeeper() { ::SetLastError(error_); }

private:
    DWORD error_ = ::GetLastError();
};
