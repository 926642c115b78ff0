#pragma once

#include <cstdio>

// A line for best_figures in measuring.py.
inline void PrintFigure(const char* name, double value) {
    std::printf("%s %f\n", name, value);
}
