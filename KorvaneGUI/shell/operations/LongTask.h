#pragma once

#include <functional>

class _SExecutionContext;

// Work for a scheduler's thread. It owns copies of all that it needs, and fails by throwing.
using LongTask = std::function<void(_SExecutionContext&)>;
