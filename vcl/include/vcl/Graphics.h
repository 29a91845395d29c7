#pragma once
#include <cstdint>
#include <string>

// 0x00BBGGRR, or a system colour when the top byte is 0x80.
using TColor = std::uint32_t;

inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clBtnFace = 0x8000000F;
inline constexpr TColor clWindowText = 0x80000008;

enum TFontPitch { fpDefault, fpVariable, fpFixed };

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = 11;  // pixels
  TFontPitch Pitch = fpDefault;
  TColor Color = clWindowText;
};
