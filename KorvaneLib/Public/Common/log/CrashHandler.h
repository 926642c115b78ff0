#pragma once

#include <windows.h>

#include <string>

namespace Logger {

// From now on an exception that nothing handles leaves its records and a stack trace in the log, or in "exception.txt"
// when there is no log, before Windows deals with it as usual.
void CatchCrashes();

// The record with its nested ones, each inside the parentheses of the one that holds it.
std::wstring DescribeException(const EXCEPTION_RECORD* record);

}  // namespace Logger
