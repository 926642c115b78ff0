#pragma once

// Stores and applies the priority that a command of the Priority menu stands for. Any other number does nothing.
void ChangePriority(int command);

// The command of the priority that the process has; 0 when it has none of the menu's.
int CurrentPriorityCommand();
