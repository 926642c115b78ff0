#pragma once

#include <string>

// What the command line names can't be worked on. The line is printed as it is, and the program ends as after any
// other run: whether the work was done is told by what it printed.
struct PrepareDefragException {
    std::wstring line;
};
