#pragma once

#include "KorvaneLib/defrag/DefragParameters.h"

// The engine's parameters as the options stand now.
SAdditionalDefragParameters GetDefragParamsFromOptions();
