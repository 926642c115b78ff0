#pragma once

namespace Rig {

// Wine shows a symbolic link of the host as the file it leads to, and deletes that in its place. The rig makes such
// links behave as Windows' own do.
bool IsHostLink(const wchar_t* path);

}  // namespace Rig
