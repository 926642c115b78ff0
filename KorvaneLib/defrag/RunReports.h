#pragma once

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/status/StatusReporter.h"

// A running record that goes on naming the file of the last one.
void ReportProgressWithLastText(CStatusReporter& reporter, EOperationType type, double progress);

// The same, unless a record went out within the last half second.
void ReportProgressNowAndThen(CStatusReporter& reporter, EOperationType type, double progress);

// Reports a run as finished or aborted, and returns whether it is finished. A Stop during the very last move counts:
// whoever pressed it doesn't expect the computer to shut down as after a complete run. A run whose drive has gone,
// or failed a call on a file, is reported as failed, and throws.
bool ReportEnd(CStatusReporter& reporter, EOperationType type, bool reachedEnd,
               EResultDetail detail = EResultDetail::None);

// Runs the body of an operation; an exception that leaves it is logged under the operation's name and reported on its
// way to the caller.
template <typename Body>
auto ReportingExceptions(const char* logName, CStatusReporter& reporter, EOperationType type, Body body) {
    try {
        return body();
    } catch (...) {
        LOG_AS(logName, 1, L"Exception caught!");
        reporter.Report(type, EOperationState::FailedByException);
        throw;
    }
}
