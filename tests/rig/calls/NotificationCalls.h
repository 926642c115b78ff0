#pragma once

namespace Rig {

// Signals the change-notification handles of a simulated drive.
void NotifyOfChange(wchar_t letter);

}  // namespace Rig
