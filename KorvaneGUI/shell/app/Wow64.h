#pragma once

// Whether this is a 32-bit process on 64-bit Windows.
bool IsRunningUnderWow64();

// Starts Korvane64.exe from the program's folder with this process's command line. False when it can't be started.
bool Start64BitProgram();
