#pragma once
// A key going down or up. Keys are the engine's own codes, so that nothing above the host knows
// the windowing library; the host maps its keys onto them.

#include <string>

#include "engine/runtime/Event.h"

namespace engine {

enum class KeyCode {
    None,
    Escape,
    Backspace,
    Enter,
    Space,
    Left,
    Right,
    Up,
    Down,
    Semicolon,
    // Digits of the main row (and of the keypad), in order 0 to 9.
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    // Letters, in order A to Z.
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Tab,
};

/// The key of digit `d` (0 to 9), or None.
KeyCode keyForDigit(int d);
/// The key of letter `c` ('a' to 'z' or 'A' to 'Z'), or None.
KeyCode keyForLetter(char c);
/// The key's name as scripts and logs write it ("escape", "space", "enter", "backspace",
/// "left", "right", "up", "down", "semicolon", "0" to "9", "a" to "z"); "none" for None.
std::string keyName(KeyCode key);
/// The key of a name as keyName writes it (letters in either case); None for an unknown name.
KeyCode keyFromName(const std::string& name);

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::Keyboard), key_(key), pressed_(pressed) {}

    KeyCode getKeyCode() const { return key_; }
    /// True for the key going down, false for it coming up.
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    bool pressed_;
};

}  // namespace engine
