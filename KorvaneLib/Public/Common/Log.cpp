#include "KorvaneLib/Public/Common/Log.h"
