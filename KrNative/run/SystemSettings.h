#pragma once

namespace Native {

// Ends a one-time run: the crash values go back to these, and the program's entries leave BootExecute.
void RestoreSystemSettings(int crashDumpEnabled, int logEvent);

}  // namespace Native
