#pragma once

#include "tests/rig/system/Mount.h"

// The drive letters of this process: its own memory drives, and whatever the harness has attached to the sandbox.
namespace Rig {

constexpr wchar_t kSystemLetter = L'C';

// Null when the rig has no drive of that letter.
std::shared_ptr<CMount> FindMount(wchar_t letter);
DWORD MountedLetters();

void AddOwnMount(const std::shared_ptr<CMount>& mount);
void RemoveOwnMount(const std::shared_ptr<CMount>& mount);

// From now on this process's windows get WM_DEVICECHANGE when a drive comes or goes.
void AnnounceDeviceChanges();

}  // namespace Rig
