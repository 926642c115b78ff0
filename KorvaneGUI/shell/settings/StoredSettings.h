#pragma once

// Fills SettingsValues from the current store. What is missing or damaged gets its default.
void LoadSettings();

// Writes SettingsValues to the current store, less those that last only as long as the program runs.
void SaveSettings();
