#pragma once

#include "KorvaneCmd/CommandLine.h"

// Does the work that the options ask for, printing its progress. What the engine throws passes through.
void RunMode(const CommandLineOptions& options);
