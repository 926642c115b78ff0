#pragma once

// Names the program as its file is named.
void PrintUsage();
