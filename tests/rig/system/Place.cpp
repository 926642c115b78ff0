#include "tests/rig/system/Place.h"

#include "tests/rig/system/MountTable.h"

namespace Rig {
namespace {

constexpr size_t kPrefixLength = 4;

bool IsVerbatim(std::wstring_view path) {
    return path.starts_with(L"\\\\?\\") || path.starts_with(L"\\??\\");
}

std::wstring FullPath(std::wstring_view path) {
    const std::wstring given(path);
    std::wstring full(given.size() + MAX_PATH, L'\0');
    const DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(length < full.size() ? length : 0);
    return full;
}

// Takes "folder\name:stream:$DATA" apart.
void SplitStream(SPlace& place) {
    const size_t colon = place.path.find(L':');
    if (colon == std::wstring::npos)
        return;
    place.stream = place.path.substr(colon + 1);
    place.path.resize(colon);
    if (constexpr std::wstring_view kType = L":$DATA"; place.stream.ends_with(kType))
        place.stream.resize(place.stream.size() - kType.size());
}

bool Holds(CMount& mount, const std::wstring& path) {
    try {
        mount.Inspect([&](IDrive& drive) { drive.Find(path); });
        return true;
    } catch (const SRefusal&) {
        return false;
    }
}

}  // namespace

bool SPlace::IsSimulated() const {
    if (!mount || isVolume)
        return !!mount;
    if (mount->Folder())
        return false;
    // A simulated system drive lies over Wine's own, which still has the programs and takes their writes.
    return mount->Letter() != kSystemLetter || Holds(*mount, HasWildcards() ? Folder() : path);
}

bool SPlace::HasWildcards() const {
    return path.find_first_of(L"*?") != std::wstring::npos;
}

std::wstring SPlace::Folder() const {
    const size_t separator = path.rfind(L'\\');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

SEntry SPlace::Find(ECall call) const {
    RefuseIf(isTooLong, ERROR_PATH_NOT_FOUND);
    RefuseIf(isInvalid || HasWildcards(), ERROR_INVALID_NAME);
    SEntry entry = mount->Serve(call, [&](IDrive& drive) { return drive.Find(path); });
    RefuseIf(endsInBackslash && !entry.IsFolder(), ERROR_INVALID_NAME);
    return entry;
}

SPlace Locate(std::wstring_view path) {
    const bool verbatim = IsVerbatim(path);
    const bool prefixed = verbatim || path.starts_with(L"\\\\.\\");
    const std::wstring full = prefixed ? std::wstring(path.substr(kPrefixLength)) : FullPath(path);
    if (full.size() < 2 || full[1] != L':')
        return {};

    SPlace place{.mount = FindMount(full[0]), .isVolume = full.size() == 2};
    if (!place.mount || place.isVolume)
        return place;
    place.path = full.substr(3);
    place.endsInBackslash = full.ends_with(L'\\');
    place.isTooLong = !verbatim && full.size() >= MAX_PATH;
    if (place.path.ends_with(L'\\'))
        place.path.pop_back();
    SplitStream(place);
    place.isInvalid =
        place.stream.find(L'\\') != std::wstring::npos || place.Folder().find_first_of(L"*?") != std::wstring::npos;
    return place;
}

SPlace Locate(const wchar_t* path) {
    return Locate(std::wstring_view(path ? path : L""));
}

}  // namespace Rig
