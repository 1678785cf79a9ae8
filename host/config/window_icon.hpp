#pragma once
// The 16x16 image of icons/icon.ico as RGBA bytes, decoded when the executable is built.

#include <array>
#include <cstdint>

namespace lindvor::config {

extern const std::array<std::uint8_t, 1024> window_icon_rgba;

}  // namespace lindvor::config
