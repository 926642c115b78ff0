# What every Windows target shares: the XP baseline, the link options and the third-party headers.

add_compile_definitions(UNICODE _UNICODE NOMINMAX WINVER=0x0501 _WIN32_WINNT=0x0501 _WIN32_IE=0x0600)
# Windows' sized structures are made by naming their first field alone.
add_compile_options(-Wno-missing-field-initializers)
add_link_options(-static -Wl,--nxcompat,--dynamicbase,--no-insert-timestamp)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # At this width a crash's stack trace has only the frame pointers to go by.
    add_compile_options(-fno-omit-frame-pointer)
    add_link_options(-Wl,--large-address-aware,--major-subsystem-version,5,--minor-subsystem-version,1)
endif()
set(CMAKE_RC_FLAGS "--codepage=65001")

# The host's include folder also holds its C library, so the header-only libraries are linked into a folder of their own.
set(third_party ${PROJECT_BINARY_DIR}/third-party)
file(MAKE_DIRECTORY ${third_party})
foreach(library boost agg2 doctest)
    file(CREATE_LINK /usr/include/${library} ${third_party}/${library} SYMBOLIC)
endforeach()
add_compile_options("SHELL:-isystem ${third_party}")

file(GENERATE OUTPUT Precompiled.cpp CONTENT "")
add_library(Precompiled OBJECT ${PROJECT_BINARY_DIR}/Precompiled.cpp)
target_precompile_headers(Precompiled PRIVATE
    <windows.h> <commctrl.h> <algorithm> <array> <atomic> <deque> <functional> <map> <memory> <mutex> <optional>
    <ranges> <set> <span> <string> <string_view> <unordered_map> <vector> <boost/signals2/connection.hpp>)
