/*
 * Creates keyboard listeners and converts between key codes and text names. keyName and
 * keyFromName share one table for keys with word names and compute digits and letters by offset,
 * so a name produced by the first is read back by the second.
 */
#include "engine/runtime/EventListenerKeyboard.h"

#include <cctype>

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

KeyCode keyForDigit(int d) {
    if (d < 0 || d > 9) return KeyCode::None;
    return KeyCode(int(KeyCode::Digit0) + d);
}

KeyCode keyForLetter(char c) {
    // The cast is needed because std::tolower is undefined for a negative char other than EOF.
    int lower = std::tolower(static_cast<unsigned char>(c));
    if (lower < 'a' || lower > 'z') return KeyCode::None;
    return KeyCode(int(KeyCode::A) + (lower - 'a'));
}

namespace {
struct NamedKey {
    KeyCode key;
    const char* name;
};
constexpr NamedKey kNamedKeys[] = {
    {KeyCode::Escape, "escape"}, {KeyCode::Backspace, "backspace"}, {KeyCode::Enter, "enter"},
    {KeyCode::Space, "space"},   {KeyCode::Left, "left"},           {KeyCode::Right, "right"},
    {KeyCode::Up, "up"},         {KeyCode::Down, "down"},           {KeyCode::Semicolon, "semicolon"},
    {KeyCode::Tab, "tab"},
};
}  // namespace

std::string keyName(KeyCode key) {
    for (const NamedKey& named : kNamedKeys)
        if (named.key == key) return named.name;
    int k = int(key);
    if (k >= int(KeyCode::Digit0) && k <= int(KeyCode::Digit9)) return std::string(1, char('0' + k - int(KeyCode::Digit0)));
    if (k >= int(KeyCode::A) && k <= int(KeyCode::Z)) return std::string(1, char('a' + k - int(KeyCode::A)));
    return "none";
}

// Word names match exactly while single letters ignore case: "A" and "a" give the same key, but
// "Enter" matches nothing and gives None.
KeyCode keyFromName(const std::string& name) {
    for (const NamedKey& named : kNamedKeys)
        if (name == named.name) return named.key;
    if (name.size() == 1) {
        if (name[0] >= '0' && name[0] <= '9') return keyForDigit(name[0] - '0');
        return keyForLetter(name[0]);
    }
    return KeyCode::None;
}

}  // namespace engine
