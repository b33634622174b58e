#pragma once

// The bytes of the keys that the console readers (the line editor, the
// multiple choice) act on in raw mode.
namespace zorv::input::keys {

inline constexpr unsigned char kCtrlA = 0x01;
inline constexpr unsigned char kCtrlB = 0x02;
inline constexpr unsigned char kCtrlC = 0x03;
inline constexpr unsigned char kCtrlD = 0x04;
inline constexpr unsigned char kCtrlE = 0x05;
inline constexpr unsigned char kCtrlF = 0x06;
inline constexpr unsigned char kCtrlH = 0x08;  // Backspace on many terminals
inline constexpr unsigned char kCtrlK = 0x0b;
inline constexpr unsigned char kCtrlU = 0x15;
inline constexpr unsigned char kEscape = 0x1b;
inline constexpr unsigned char kDelete = 0x7f;  // Backspace on most terminals

}  // namespace zorv::input::keys
