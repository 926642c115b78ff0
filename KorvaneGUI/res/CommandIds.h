#pragma once

// Menu and button commands, in ascending order. Their numbers overlap those of the string table.
