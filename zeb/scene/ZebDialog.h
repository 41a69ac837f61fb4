#pragma once
// The dialog layer: questions, notices and countdowns drawn in the game, over the running scene,
// so that nothing ever stops the frame loop. One card at a time (the others wait in order); while
// a card or a countdown shows, the game behind it is paused (the scene runner's scheduler stands,
// frames still draw) and every touch, key and wheel turn goes to the layer. Short notices (toasts)
// fade by themselves and let the game run. Cards asked for before the first scene runs show over
// it as soon as it does. Texts are UTF-8. Main thread only.
//
// Keys on a card: Left/Up and Right/Down/Tab move the focus between the buttons, Enter or Space
// chooses the focused one, Escape or Backspace the card's cancel button. A tap on a button chooses
// it (pressed on the way down, chosen when the touch ends on it).

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

// How the layer looks; the game registers its own (fonts and button pictures of its pages).
struct ZebDialogStyle {
    std::string fontName = "DejaVuSans-Bold";  // system font of every text (Chinese falls back)
    float titleSize = 44;                       // points, in design units
    float textSize = 30;
    float buttonTextSize = 34;
    float toastTextSize = 22;
    float countdownSize = 240;
    engine::Color4B dim{0, 0, 0, 150};            // laid over the scene while a card shows
    engine::Color4B panel{34, 34, 40, 245};       // the card
    engine::Color4B panelEdge{255, 255, 255, 210};
    engine::Color3B titleColor{255, 255, 255};
    engine::Color3B textColor{222, 222, 228};
    engine::Color3B focusColor{255, 213, 79};     // the bar under the focused button
    // Pictures of the first button and of the others ("" or a picture that does not load: plain
    // rectangles of the colours below), stretched to `buttonSize`.
    std::string firstButtonPicture;
    std::string buttonPicture;
    engine::Color4B firstButtonColor{67, 160, 71, 255};
    engine::Color4B buttonColor{55, 71, 79, 255};
    engine::Size buttonSize{260, 96};             // design units; a column of 3 or more is wider
};

// Sets the look of every card shown from now on (the one on screen is redrawn with it).
void zeb_dialogSetStyle(const ZebDialogStyle& style);
const ZebDialogStyle& zeb_dialogGetStyle();

// Makes the layer the OS layer's presenter (zeb_osSetPresenter) and starts its per-frame work.
// Called by the framework's start-up; later calls do nothing.
void zeb_dialogInstall();

// A card with a title, a text and buttons (left to right, or top to bottom when there are more
// than two); `cancel` is the button Escape chooses (-1: none). `answer` is called once with the
// chosen index, after the card has gone (it may ask for the next one). The first button has the
// focus.
void zeb_dialogAsk(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                   int cancel, std::function<void(int)> answer);
// A notice the player dismisses: a card with one "OK" button.
void zeb_dialogNotice(const std::string& title, const std::string& text);
// A short line along the top edge that fades after a few seconds; a newer one takes its place.
void zeb_dialogToast(const std::string& text);
// "3", "2", "1" (from `from` down), `stepSeconds` each, over the paused game; then `done`. Waits
// its turn behind the cards before it like a card.
void zeb_dialogCountdown(int from, float stepSeconds, std::function<void()> done);

// Whether a card or a countdown holds the game now.
bool zeb_dialogIsShowing();
// The title of the card on screen ("" when none), its buttons, the focused button (-1: none).
std::string zeb_dialogShownTitle();
std::vector<std::string> zeb_dialogShownButtons();
int zeb_dialogFocus();
// Where button `i` of the card on screen is, in the running scene's space (design units); an
// empty rectangle when there is no such button.
engine::Rect zeb_dialogButtonRect(int i);
// The number on screen during a countdown (0 when none runs).
int zeb_dialogCountdownNumber();
// The toast on screen ("" when none).
std::string zeb_dialogShownToast();
// Chooses `button` of the card on screen as a tap would; false when no card shows or the index is
// not one of its buttons.
bool zeb_dialogAnswer(int button);

// For tests: drops every card, toast and countdown without answering, lets the game go and
// forgets the install (the presenter is removed).
void zeb_dialogResetForTests();
