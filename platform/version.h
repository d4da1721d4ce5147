// The game's version as the build sets it (the project line of
// CMakeLists.txt), for --version and the screens that show it.
#pragma once

#ifndef ZELVINA_VERSION
#error "ZELVINA_VERSION is set by the build (CMakeLists.txt)"
#endif

inline constexpr const char kGameVersion[] = ZELVINA_VERSION;
