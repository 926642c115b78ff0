#pragma once

// The string table of the windowed program, in ascending order. Language libraries depend on these numbers.
