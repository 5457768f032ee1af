// The PC key codes, the one list every floor reads: a character key is its
// character, an extended key its scan code times 256.
#pragma once

#include <cstdint>

namespace key {
constexpr uint16_t Backspace = 8;
constexpr uint16_t Tab = 9;
constexpr uint16_t Enter = 13;
constexpr uint16_t Esc = 27;
constexpr uint16_t F1 = 0x3B00;
constexpr uint16_t F2 = 0x3C00;
constexpr uint16_t F3 = 0x3D00;
constexpr uint16_t F4 = 0x3E00;
constexpr uint16_t F5 = 0x3F00;
constexpr uint16_t F6 = 0x4000;
constexpr uint16_t F7 = 0x4100;
constexpr uint16_t F8 = 0x4200;
constexpr uint16_t F9 = 0x4300;
constexpr uint16_t F10 = 0x4400;
constexpr uint16_t Home = 0x4700;
constexpr uint16_t Up = 0x4800;
constexpr uint16_t PgUp = 0x4900;
constexpr uint16_t Left = 0x4B00;
constexpr uint16_t Right = 0x4D00;
constexpr uint16_t End = 0x4F00;
constexpr uint16_t Down = 0x5000;
constexpr uint16_t PgDn = 0x5100;
constexpr uint16_t Insert = 0x5200;
constexpr uint16_t Delete = 0x5300;
constexpr uint16_t CtrlLeft = 0x7300;
constexpr uint16_t CtrlRight = 0x7400;
constexpr uint16_t AltW = 0x1100;
constexpr uint16_t AltR = 0x1300;
constexpr uint16_t AltU = 0x1600;
constexpr uint16_t AltA = 0x1E00;
constexpr uint16_t AltG = 0x2200;
constexpr uint16_t AltK = 0x2500;
constexpr uint16_t AltL = 0x2600;
constexpr uint16_t AltN = 0x3100;
constexpr uint16_t AltM = 0x3200;
constexpr uint16_t AltX = 0x2D00;
constexpr uint16_t ShiftTab = 0x0F00;
// Read and thrown away together with the key after it.
constexpr uint16_t Ignored = 0x01FF;
}  // namespace key
