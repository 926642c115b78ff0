# Cross-compiles for MINGW_TARGET. The win32 thread model is used because the posix one imports calls that XP lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_CXX_COMPILER ${MINGW_TARGET}-g++-win32)
set(CMAKE_RC_COMPILER ${MINGW_TARGET}-windres)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINGW_TARGET)
