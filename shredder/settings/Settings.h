#pragma once

// The shredder shares its registry keys with the maker's other products, and fills in the values that they expect.

// Loads the language that the registry names, and English. Throws Exception when either can't be read.
void LoadLanguages();
void LoadPortableSettings();
