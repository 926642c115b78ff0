#pragma once

#include <memory>

#include "WinKit/ui/WindowRef.h"

class CVolumeNavigator;

enum class EOptionsStart { FirstPage, About };

// Shows the options sheet and returns whether it was confirmed. The settings in memory are then the new ones and the
// chosen store is in use, but nothing has been saved to it.
bool EditOptions(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator, EOptionsStart start);
