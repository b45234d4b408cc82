// The game's key-code numbering, shared by keyboard, gamepads, scripts and stored bindings.
// Declared here because the platform reports keys in it; the engine and the game name it
// Engine::KeyCode (engine/input/KeyCode.h).
#pragma once

namespace Engine::Platform {

// Letters and digits are their lower-case ASCII codes ('a' is 97, '0' is 48); punctuation
// keys are their ASCII codes too. Codes stay below KeyCode::Count.
namespace KeyCode {
// MapKey returns this for a key without a code, and Translate then drops the event, so it does not
// arrive as a key press.
inline constexpr int None = 0;
// These numbers are kept in stored bindings, so changing one would make an old binding mean
// another key.
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Clear = 12;
inline constexpr int Return = 13;
inline constexpr int Pause = 19;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Quote = 39;
inline constexpr int Comma = 44;
inline constexpr int Minus = 45;
inline constexpr int Period = 46;
inline constexpr int Slash = 47;
// The digits run without a gap, so digit d is 48 + d. They name the key and not the typed
// character, which comes separately as a Text event.
inline constexpr int Alpha0 = 48;
inline constexpr int Alpha1 = 49;
inline constexpr int Alpha2 = 50;
inline constexpr int Alpha3 = 51;
inline constexpr int Alpha4 = 52;
inline constexpr int Alpha5 = 53;
inline constexpr int Alpha6 = 54;
inline constexpr int Alpha7 = 55;
inline constexpr int Alpha8 = 56;
inline constexpr int Alpha9 = 57;
inline constexpr int Semicolon = 59;
inline constexpr int Equals = 61;
inline constexpr int LeftBracket = 91;
inline constexpr int Backslash = 92;
inline constexpr int RightBracket = 93;
inline constexpr int BackQuote = 96;
// MapKey folds 'A' to 'Z' (65 to 90) into this range, so the upper-case codes do not come from it.
inline constexpr int A = 97;
inline constexpr int B = 98;
inline constexpr int C = 99;
inline constexpr int D = 100;
inline constexpr int E = 101;
inline constexpr int F = 102;
inline constexpr int G = 103;
inline constexpr int H = 104;
inline constexpr int I = 105;
inline constexpr int J = 106;
inline constexpr int K = 107;
inline constexpr int L = 108;
inline constexpr int M = 109;
inline constexpr int N = 110;
inline constexpr int O = 111;
inline constexpr int P = 112;
inline constexpr int Q = 113;
inline constexpr int R = 114;
inline constexpr int S = 115;
inline constexpr int T = 116;
inline constexpr int U = 117;
inline constexpr int V = 118;
inline constexpr int W = 119;
inline constexpr int X = 120;
inline constexpr int Y = 121;
inline constexpr int Z = 122;
// The last code MapKey can pass straight through; the codes after this one come from its switch.
inline constexpr int Delete = 127;
// Keypad keys have codes of their own above the ASCII range: keypad 1 is 257 while the 1 in the
// top row is 49. A binding meant for both must name both.
inline constexpr int Keypad0 = 256;
inline constexpr int Keypad1 = 257;
inline constexpr int Keypad2 = 258;
inline constexpr int Keypad3 = 259;
inline constexpr int Keypad4 = 260;
inline constexpr int Keypad5 = 261;
inline constexpr int Keypad6 = 262;
inline constexpr int Keypad7 = 263;
inline constexpr int Keypad8 = 264;
inline constexpr int Keypad9 = 265;
inline constexpr int KeypadPeriod = 266;
inline constexpr int KeypadDivide = 267;
inline constexpr int KeypadMultiply = 268;
inline constexpr int KeypadMinus = 269;
inline constexpr int KeypadPlus = 270;
inline constexpr int KeypadEnter = 271;
inline constexpr int KeypadEquals = 272;
// The order is up, down, right, left, so code that steps through the arrows by number must not
// expect them to go round in a circle.
inline constexpr int UpArrow = 273;
inline constexpr int DownArrow = 274;
inline constexpr int RightArrow = 275;
inline constexpr int LeftArrow = 276;
inline constexpr int Insert = 277;
inline constexpr int Home = 278;
inline constexpr int End = 279;
inline constexpr int PageUp = 280;
inline constexpr int PageDown = 281;
// Function key n is 281 + n, so F12 is 293. MapKey has no case for higher function keys and gives
// None for them.
inline constexpr int F1 = 282;
inline constexpr int F2 = 283;
inline constexpr int F3 = 284;
inline constexpr int F4 = 285;
inline constexpr int F5 = 286;
inline constexpr int F6 = 287;
inline constexpr int F7 = 288;
inline constexpr int F8 = 289;
inline constexpr int F9 = 290;
inline constexpr int F10 = 291;
inline constexpr int F11 = 292;
inline constexpr int F12 = 293;
// Each modifier has two codes, with the right one before the left. A test for "shift held" has to
// look at both 303 and 304.
inline constexpr int RightShift = 303;
inline constexpr int LeftShift = 304;
inline constexpr int RightControl = 305;
inline constexpr int LeftControl = 306;
inline constexpr int RightAlt = 307;
inline constexpr int LeftAlt = 308;
// One past the largest code the engine tracks.
inline constexpr int Count = 512;
} // namespace KeyCode

} // namespace Engine::Platform
