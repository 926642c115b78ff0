#pragma once

#include "KorvaneCmd/CommandLine.h"

// Does the work that the options ask for, printing its progress, and returns the exit code. What the engine throws
// passes through.
HRESULT RunMode(const CommandLineOptions& options);
