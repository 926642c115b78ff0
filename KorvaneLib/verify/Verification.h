#pragma once

#include <windows.h>

#include <memory>

class CVolume;
struct _SExecutionContext;

// The system's disk checker blocks its caller and can't be stopped, so it runs in a child instance of the program.
namespace Verification {

// Checks the volume without repairing it. S_OK when it is sound, E_ABORT when stopped, E_FAIL when it has problems or
// the checker gave no verdict; other failures are thrown.
HRESULT VerifyVolume(const std::shared_ptr<CVolume>& volume, _SExecutionContext& context);

// The child's side, which the program's entry calls for "/chkdsk X". Returns the exit code.
int RunChkdsk(wchar_t driveLetter);

}  // namespace Verification
