/*
 * Draws modal question cards, number countdowns and a short toast strip above whatever scene is
 * running. A request becomes a Card in a first-in, first-out queue; showNext moves the front one
 * into `current` and build makes its nodes, while finish removes them, runs the callback and
 * brings up the next card. A frame hook keeps the retained root node in the running scene,
 * re-registers the input listeners, advances both timers and pauses or resumes the scene runner.
 * The state sits in one DialogLayer shared by the functions here. zeb_dialogInstall has to run
 * first: until it adds the hook, cards are built but stand in no scene, receive no input and never
 * time out.
 */
#include "zeb/scene/ZebDialog.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <utility>

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "zeb/platform/ZebText.h"
#include "zeb/scene/ZebSprite.h"
#include "zeb/zebos/ZebOs.h"

namespace {

using engine::Color4B;
using engine::KeyCode;
using engine::Node;
using engine::Size;
using engine::Vec2;

// Above everything a page puts in its scene (the privacy button sits at 999999999).
constexpr int kLayerZ = INT_MAX - 1;
// Inside the layer: a toast stays readable over a card.
constexpr int kCardZ = 1;
constexpr int kToastZ = 2;
// Ahead of every listener of the game: negative fixed priorities come first, lowest first.
constexpr int kListenerPriority = -1000000;

constexpr float kPanelMaxWidth = 620;
constexpr float kMargin = 24;    // between the card and the edge of the visible area
constexpr float kPadding = 32;   // inside the card
constexpr float kGap = 22;       // between the parts of the card
constexpr float kEdge = 3;       // the card's border
constexpr float kFocusBar = 7;   // the bar under the focused button
constexpr float kFocusGap = 6;

constexpr float kToastPadding = 8;
constexpr float kToastSeconds = 3.2f;
constexpr float kToastFadeIn = 0.2f;
// Both fades lie inside kToastSeconds, so a toast is fully opaque from 0.2 s to 2.5 s and gone at
// 3.2 s.
constexpr float kToastFadeOut = 0.7f;

// One queue entry for both kinds of card, so questions and countdowns keep their order of arrival.
// `countdown` decides which fields count: the first five belong to a question, the rest to a
// countdown.
struct Card {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    // Index of the button that Escape and Backspace choose. An index outside the buttons, such as
    // -1, means those keys are swallowed but leave the card up.
    int cancel = -1;
    std::function<void(int)> answer;
    // A countdown instead of a question.
    bool countdown = false;
    int from = 0;
    // Divisor in updateCountdown, so it must be above 0; zeb_dialogCountdown replaces other values
    // with 1.
    float stepSeconds = 0;
    std::function<void()> done;
};

// The nodes belong to the card node's tree and these pointers are plain views of them, so
// dropCardNodes clears the list together with the tree.
struct ButtonView {
    Node* body = nullptr;  // the picture or the plain rectangle
    Node* ring = nullptr;  // the bar shown under the focused button
    engine::Rect box;      // in the layer's space (its origin is the scene's)
};

// The state that outlives a single card. `current`, `focus`, `pressed` and `countdownTime` survive
// a rebuild of the nodes; `cardNode`, `buttons` and `countdownLabel` are replaced by it.
struct DialogLayer {
    bool installed = false;
    int frameHook = 0;
    ZebDialogStyle style;
    Node* root = nullptr;  // retained; drawn as a child of the running scene

    std::deque<Card> waiting;
    bool showing = false;  // `current` is on screen
    Card current;
    Node* cardNode = nullptr;  // child of root
    std::vector<ButtonView> buttons;
    int focus = -1;
    int pressed = -1;
    // Visible size the nodes were laid out for; everyFrame rebuilds the card when it no longer
    // matches.
    Size builtFor;
    float countdownTime = 0;
    engine::Label* countdownLabel = nullptr;
    // Number now written on the label, kept so that the text is set only when the number changes.
    int countdownShown = 0;

    std::string toastText;
    float toastAge = 0;
    Node* toastNode = nullptr;

    bool holding = false;  // the layer paused the scene runner
    engine::EventListenerKeyboard* keys = nullptr;
    engine::EventListenerTouchOneByOne* touches = nullptr;
    engine::EventListenerMouse* wheel = nullptr;
};

DialogLayer& layer() {
    static DialogLayer* state = new DialogLayer();  // lives to the end of the process: no exit-time order
    return *state;
}

Size visibleSize() { return engine::SceneRunner::instance().getVisibleSize(); }
Vec2 visibleOrigin() { return engine::SceneRunner::instance().getVisibleOrigin(); }

// The extra retain keeps the node and the cards under it alive while it moves from one scene to
// the next. zeb_dialogResetForTests gives that reference back.
Node* rootNode() {
    DialogLayer& l = layer();
    if (!l.root) {
        l.root = Node::create();
        l.root->retain();
        l.root->setCascadeOpacityEnabled(false);
    }
    return l.root;
}

// The height is passed as 0, and buildCard and buildToast read the resulting content height to lay
// out the parts around the label. The captions and the countdown number pass a width of 0 as well.
engine::Label* textLabel(const std::string& text, float size, const engine::Color3B& color, float width) {
    const ZebDialogStyle& style = layer().style;
    engine::Label* label = engine::Label::createWithSystemFont(text, style.fontName, size, Size(width, 0),
                                                               engine::TextHAlignment::Center,
                                                               engine::TextVAlignment::Center);
    label->setColor(color);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    return label;
}

// A rectangle of `size` whose middle is at `centre`.
engine::LayerColor* box(const Color4B& color, const Size& size, const Vec2& centre) {
    engine::LayerColor* rect = engine::LayerColor::create(color, size.width, size.height);
    // The position given is the lower-left corner: a 100 by 40 box centred at (320, 240) is placed
    // at (270, 220).
    rect->setPosition(centre.x - size.width / 2, centre.y - size.height / 2);
    return rect;
}

// The button picture stretched to `size`, or a plain rectangle when it has none.
Node* buttonBody(const std::string& picture, const Color4B& color, const Size& size, const Vec2& centre) {
    if (!picture.empty()) {
        ZebSprite* sprite = ZebSprite::create(picture);
        const Size own = sprite->getContentSize();
        // A picture without a size would make the scale below divide by zero, so it falls through
        // to the plain rectangle.
        if (own.width > 0 && own.height > 0) {
            sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
            sprite->setPosition(centre);
            // Each axis has its own scale, so the picture fills the button exactly and its
            // proportions may change: 50 by 50 on a 200 by 60 button gives 4 and 1.2.
            sprite->setScaleX(size.width / own.width);
            sprite->setScaleY(size.height / own.height);
            return sprite;
        }
    }
    return box(color, size, centre);
}

// The label and button pointers refer to children of the card node, so they are cleared in the
// same step; the code that uses them then finds null or an empty list instead of removed nodes.
void dropCardNodes() {
    DialogLayer& l = layer();
    if (l.cardNode) l.cardNode->removeFromParentAndCleanup(true);
    l.cardNode = nullptr;
    l.countdownLabel = nullptr;
    l.buttons.clear();
}

// Brings the bars and tints in line with `focus` and `pressed`, so call it after changing either
// while a card is up.
void showFocus() {
    DialogLayer& l = layer();
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        l.buttons[i].ring->setVisible(int(i) == l.focus);
        // A button held down shows darker, as a pressed button of the pages does.
        const bool down = int(i) == l.pressed;
        l.buttons[i].body->setColor(down ? engine::Color3B(170, 170, 170) : engine::Color3B(255, 255, 255));
        // A plain rectangle carries its own colour, which the white or grey tint just set has
        // overwritten. It is worked out again from the style: a channel of 90 becomes 60 while
        // pressed, close to the 170 of 255 used for pictures.
        if (auto* plain = dynamic_cast<engine::LayerColor*>(l.buttons[i].body)) {
            const Color4B base = i == 0 ? l.style.firstButtonColor : l.style.buttonColor;
            plain->setColor(down ? engine::Color3B(base.r * 2 / 3, base.g * 2 / 3, base.b * 2 / 3) : base.rgb());
        }
    }
}

void buildCountdown() {
    DialogLayer& l = layer();
    const Size visible = visibleSize();
    const Vec2 origin = visibleOrigin();
    l.cardNode = Node::create();
    rootNode()->addChild(l.cardNode, kCardZ);
    // Half the dim of a question card leaves the board easier to see during the count: an alpha of
    // 160 becomes 80.
    l.cardNode->addChild(box(Color4B(l.style.dim.r, l.style.dim.g, l.style.dim.b, l.style.dim.a / 2), visible,
                             origin + Vec2(visible.width / 2, visible.height / 2)));
    // The number on a small card of its own, readable over any board.
    const float side = l.style.countdownSize * 1.15f;
    const Vec2 centre = origin + Vec2(visible.width / 2, visible.height / 2);
    // The edge rectangle goes in before the panel and is kEdge larger on each side, so only a thin
    // border of it shows around the panel.
    l.cardNode->addChild(box(l.style.panelEdge, Size(side + 2 * kEdge, side + 2 * kEdge), centre));
    l.cardNode->addChild(box(l.style.panel, Size(side, side), centre));
    // A rebuild in mid-count starts again from the first number here, but `countdownTime` is kept,
    // so the next updateCountdown puts the right number back.
    l.countdownShown = l.current.from;
    l.countdownLabel = textLabel(std::to_string(l.countdownShown), l.style.countdownSize, l.style.titleColor, 0);
    l.countdownLabel->setPosition(centre);
    l.cardNode->addChild(l.countdownLabel);
}

void buildCard() {
    DialogLayer& l = layer();
    const ZebDialogStyle& style = l.style;
    const Size visible = visibleSize();
    const Vec2 origin = visibleOrigin();
    const Vec2 centre = origin + Vec2(visible.width / 2, visible.height / 2);
    l.cardNode = Node::create();
    rootNode()->addChild(l.cardNode, kCardZ);
    l.cardNode->addChild(box(style.dim, visible, centre));

    // With a visible width of 640 the card is 640 - 48 = 592 wide and its inside 592 - 64 = 528;
    // from 668 on it stays at 620.
    const float width = std::min(kPanelMaxWidth, visible.width - 2 * kMargin);
    const float inner = width - 2 * kPadding;
    engine::Label* title = l.current.title.empty() ? nullptr : textLabel(l.current.title, style.titleSize, style.titleColor, inner);
    engine::Label* text = l.current.text.empty() ? nullptr : textLabel(l.current.text, style.textSize, style.textColor, inner);

    const std::size_t count = l.current.buttons.size();
    // One or two buttons share a row and more are stacked, because a row would squeeze the
    // captions.
    const bool row = count <= 2;
    Size button = style.buttonSize;
    // Buttons shrink only when the row would not fit: with 528 inside, two buttons get at most
    // (528 - 22) / 2 = 253 each.
    if (row && count > 0) button.width = std::min(button.width, (inner - kGap * float(count - 1)) / float(count));
    if (!row) button.width = std::min(inner, std::max(button.width, 360.0f));
    // The focus bar hangs below the button, so its gap and height are added once for the lowest
    // button. Three stacked buttons of height 60 need 180 + 44 + 13 = 237. Between stacked buttons
    // the bar fits into kGap, which takes its 13 of 22.
    const float buttonsHeight =
        count == 0 ? 0 : (row ? button.height : float(count) * button.height + float(count - 1) * kGap) + kFocusGap + kFocusBar;

    float height = 2 * kPadding + buttonsHeight;
    // Each label brings the gap below it. The placing loop further down subtracts the same
    // amounts, so the two must be changed together.
    if (title) height += title->getContentSize().height + kGap;
    if (text) height += text->getContentSize().height + kGap;

    l.cardNode->addChild(box(style.panelEdge, Size(width + 2 * kEdge, height + 2 * kEdge), centre));
    l.cardNode->addChild(box(style.panel, Size(width, height), centre));

    // `top` is the upper edge of the next part and moves down as parts are placed, since y grows
    // upwards.
    float top = centre.y + height / 2 - kPadding;
    for (engine::Label* label : {title, text}) {
        if (!label) continue;
        const float h = label->getContentSize().height;
        label->setPosition(centre.x, top - h / 2);
        l.cardNode->addChild(label);
        top -= h + kGap;
    }

    l.buttons.clear();
    for (std::size_t i = 0; i < count; ++i) {
        Vec2 at;
        if (row) {
            const float span = float(count) * button.width + float(count - 1) * kGap;
            at = Vec2(centre.x - span / 2 + button.width / 2 + float(i) * (button.width + kGap), top - button.height / 2);
        } else {
            at = Vec2(centre.x, top - button.height / 2 - float(i) * (button.height + kGap));
        }
        ButtonView view;
        view.ring = box(Color4B(style.focusColor, 255), Size(button.width * 0.7f, kFocusBar),
                        Vec2(at.x, at.y - button.height / 2 - kFocusGap - kFocusBar / 2));
        view.body = buttonBody(i == 0 ? style.firstButtonPicture : style.buttonPicture,
                               i == 0 ? style.firstButtonColor : style.buttonColor, button, at);
        // The touch area is the button alone, without the bar. It is in the root node's space,
        // which holds because the card node is never moved from its default position.
        view.box = engine::Rect(at.x - button.width / 2, at.y - button.height / 2, button.width, button.height);
        l.cardNode->addChild(view.ring);
        l.cardNode->addChild(view.body);
        engine::Label* caption = textLabel(l.current.buttons[i], style.buttonTextSize, engine::Color3B(255, 255, 255), 0);
        caption->setPosition(at);
        l.cardNode->addChild(caption);
        l.buttons.push_back(view);
    }
    showFocus();
}

// Makes the nodes of `current` afresh and can be called at any time while a card shows: focus,
// pressed button and elapsed countdown time are left alone.
void build() {
    DialogLayer& l = layer();
    dropCardNodes();
    l.builtFor = visibleSize();
    if (l.current.countdown) {
        buildCountdown();
    } else {
        buildCard();
    }
}

// Puts the next waiting card on screen when none shows.
void showNext() {
    DialogLayer& l = layer();
    if (l.showing || l.waiting.empty()) return;
    l.current = std::move(l.waiting.front());
    l.waiting.pop_front();
    l.showing = true;
    l.focus = l.current.buttons.empty() ? -1 : 0;
    // Clearing the pressed button means a touch that began on the previous card cannot choose a
    // button on this one.
    l.pressed = -1;
    l.countdownTime = 0;
    build();
}

// Takes the card off the screen and runs its answer; the next card follows at once.
void finish(int button) {
    DialogLayer& l = layer();
    if (!l.showing) return;
    // The card is moved out and the state reset before the callback runs, so the callback may
    // itself ask for another card. That one takes its place behind those already waiting, or shows
    // at once if there are none.
    Card done = std::move(l.current);
    l.current = Card();
    l.showing = false;
    dropCardNodes();
    if (done.countdown) {
        if (done.done) done.done();
    } else if (done.answer) {
        done.answer(button);
    }
    // Does nothing when the callback has already brought up a card. The runner is not resumed
    // between two cards, as holdTheGame looks at `showing` only once per frame.
    showNext();
}

// Rebuilds the strip from `toastText`; an empty text just removes it, which is how updateToast
// ends a toast.
void buildToast() {
    DialogLayer& l = layer();
    if (l.toastNode) l.toastNode->removeFromParentAndCleanup(true);
    l.toastNode = nullptr;
    if (l.toastText.empty()) return;
    const Size visible = visibleSize();
    const Vec2 origin = visibleOrigin();
    // A strip along the top edge, where the pages keep the least.
    const float width = visible.width;
    engine::Label* label = textLabel(l.toastText, l.style.toastTextSize, l.style.titleColor, width - 2 * kGap);
    const Size text = label->getContentSize();
    const float height = text.height + kToastPadding * 2;
    const Vec2 at = origin + Vec2(visible.width / 2, visible.height - height / 2);
    l.toastNode = Node::create();
    // Lets the single setOpacity in updateToast fade the strip and its label together.
    l.toastNode->setCascadeOpacityEnabled(true);
    l.toastNode->addChild(box(Color4B(l.style.panel.r, l.style.panel.g, l.style.panel.b, 230), Size(width, height), at));
    label->setPosition(at);
    l.toastNode->addChild(label);
    rootNode()->addChild(l.toastNode, kToastZ);
}

void updateToast(float dt) {
    DialogLayer& l = layer();
    if (!l.toastNode) return;
    l.toastAge += dt;
    if (l.toastAge >= kToastSeconds) {
        l.toastText.clear();
        buildToast();
        return;
    }
    float alpha = 1;
    if (l.toastAge < kToastFadeIn) alpha = l.toastAge / kToastFadeIn;
    // Falls from 1 to 0 over the last 0.7 s: at an age of 2.85 s it is 0.35 / 0.7 = 0.5, giving an
    // opacity of 127.
    if (l.toastAge > kToastSeconds - kToastFadeOut) alpha = (kToastSeconds - l.toastAge) / kToastFadeOut;
    l.toastNode->setOpacity(std::uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255));
}

void updateCountdown(float dt) {
    DialogLayer& l = layer();
    if (!l.showing || !l.current.countdown) return;
    l.countdownTime += dt;
    // The number comes from the total time, so a long frame skips numbers instead of falling
    // behind. From 3 with steps of 1 s it shows 3 until 1 s, 2 until 2 s, 1 until 3 s, and then
    // finishes.
    const int number = l.current.from - int(l.countdownTime / l.current.stepSeconds);
    if (number <= 0) {
        finish(-1);
        // finish may already have put another countdown on screen, so this call must not go on
        // with the old number.
        return;
    }
    if (number != l.countdownShown && l.countdownLabel) {
        l.countdownShown = number;
        l.countdownLabel->setString(std::to_string(number));
    }
}

// The layer goes with the running scene: a new page, a transition, a page rebuilt for a resized
// window.
void followRunningScene() {
    Node* root = rootNode();
    engine::Scene* scene = engine::SceneRunner::instance().getRunningScene();
    if (!scene || root->getParent() == scene) return;
    // Taken out without cleanup because the node is about to be added to the new scene.
    if (root->getParent()) root->removeFromParentAndCleanup(false);
    scene->addChild(root, kLayerZ);
}

void moveFocus(int step) {
    DialogLayer& l = layer();
    const int count = int(l.buttons.size());
    if (count == 0) return;
    // Adding `count` keeps the sum from going negative, so focus wraps both ways: from 0 of 3, a
    // step of -1 gives (0 - 1 + 3) % 3 = 2.
    l.focus = ((l.focus < 0 ? 0 : l.focus) + step + count) % count;
    showFocus();
}

int buttonAt(const Vec2& world) {
    DialogLayer& l = layer();
    const Vec2 local = rootNode()->convertToNodeSpace(world);
    for (std::size_t i = 0; i < l.buttons.size(); ++i)
        if (l.buttons[i].box.containsPoint(local)) return int(i);
    return -1;
}

void onKey(KeyCode key, engine::Event* event) {
    DialogLayer& l = layer();
    if (!l.showing) return;
    // Stopped before the countdown check, so keys do not reach the game during a countdown either,
    // although they do nothing there.
    event->stopPropagation();
    if (l.current.countdown) return;
    switch (key) {
        case KeyCode::Left:
        case KeyCode::Up: moveFocus(-1); break;
        case KeyCode::Right:
        case KeyCode::Down:
        case KeyCode::Tab: moveFocus(1); break;
        case KeyCode::Enter:
        case KeyCode::Space:
            if (l.focus >= 0) finish(l.focus);
            break;
        case KeyCode::Escape:
        case KeyCode::Backspace:
            if (l.current.cancel >= 0 && l.current.cancel < int(l.buttons.size())) finish(l.current.cancel);
            break;
        default: break;
    }
}

// Runs every frame, but the listeners are created once; `keys` being null stands for all three.
// Without a dispatcher it returns and tries again on the next frame.
void registerListeners() {
    DialogLayer& l = layer();
    engine::EventDispatcher* dispatcher = engine::SceneRunner::instance().getEventDispatcher();
    if (!dispatcher) return;
    if (!l.keys) {
        l.keys = engine::EventListenerKeyboard::create();
        l.keys->retain();
        l.keys->onKeyPressed = onKey;
        // A key going up belongs to the layer while it shows, like the key going down.
        l.keys->onKeyReleased = [](KeyCode, engine::Event* event) {
            if (layer().showing) event->stopPropagation();
        };
        l.touches = engine::EventListenerTouchOneByOne::create();
        l.touches->retain();
        l.touches->setSwallowTouches(true);
        l.touches->onTouchBegan = [](engine::Touch* touch, engine::Event*) {
            DialogLayer& s = layer();
            // Returning false leaves the touch to the game. While something shows, the touch is
            // claimed even outside the buttons, which together with swallowing keeps it from the
            // page below.
            if (!s.showing) return false;
            if (!s.current.countdown) {
                s.pressed = buttonAt(touch->getLocation());
                showFocus();
            }
            return true;
        };
        l.touches->onTouchMoved = [](engine::Touch* touch, engine::Event*) {
            DialogLayer& s = layer();
            if (!s.showing || s.current.countdown || s.pressed < 0) return;
            // Sliding off the button cancels the press for good; sliding back does not restore it.
            if (buttonAt(touch->getLocation()) != s.pressed) {
                s.pressed = -1;
                showFocus();
            }
        };
        l.touches->onTouchEnded = [](engine::Touch* touch, engine::Event*) {
            DialogLayer& s = layer();
            if (!s.showing || s.current.countdown) return;
            // The choice is copied and the press cleared before finish, which destroys these
            // buttons and may build the next card's.
            const int chosen = s.pressed;
            s.pressed = -1;
            showFocus();
            if (chosen >= 0 && buttonAt(touch->getLocation()) == chosen) finish(chosen);
        };
        l.touches->onTouchCancelled = [](engine::Touch*, engine::Event*) {
            layer().pressed = -1;
            if (layer().showing) showFocus();
        };
        l.wheel = engine::EventListenerMouse::create();
        l.wheel->retain();
        l.wheel->onMouseScroll = [](float, float, engine::Event* event) {
            if (layer().showing) event->stopPropagation();
        };
    }
    // A runner reset for a test drops every listener: they come back on the next frame.
    if (!l.keys->isRegistered()) dispatcher->addEventListenerWithFixedPriority(l.keys, kListenerPriority);
    if (!l.touches->isRegistered()) dispatcher->addEventListenerWithFixedPriority(l.touches, kListenerPriority);
    if (!l.wheel->isRegistered()) dispatcher->addEventListenerWithFixedPriority(l.wheel, kListenerPriority);
}

// While a card or a countdown shows the game stands: the scheduler is paused (the background
// hook's resume on the way back cannot start it under a card), frames still draw.
void holdTheGame() {
    DialogLayer& l = layer();
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    if (l.showing) {
        // `holding` is set only if this layer did the pausing, so a pause made by someone else is
        // not lifted when the card closes.
        if (!runner.isPaused()) {
            runner.pause();
            l.holding = true;
        }
    } else if (l.holding) {
        l.holding = false;
        runner.resume();
    }
}

// The order matters: the root joins the scene and a resized card is rebuilt before the timers
// touch its labels. holdTheGame comes last, so a countdown ending in this frame also releases the
// game in this frame.
void everyFrame() {
    DialogLayer& l = layer();
    const float dt = float(engine::SceneRunner::instance().getAnimationInterval());
    registerListeners();
    followRunningScene();
    showNext();
    if (l.showing && l.builtFor != visibleSize()) build();
    updateCountdown(dt);
    updateToast(dt);
    holdTheGame();
}

// The card is built at once if nothing shows, so the query functions already see it on return. The
// game is paused from the next frame hook on.
void enqueue(Card card) {
    layer().waiting.push_back(std::move(card));
    showNext();
}

}  // namespace

void zeb_dialogSetStyle(const ZebDialogStyle& style) {
    DialogLayer& l = layer();
    l.style = style;
    // A visible card or toast is rebuilt in the new style at once; an open question keeps its
    // focused button.
    if (l.showing) build();
    if (l.toastNode) buildToast();
}

const ZebDialogStyle& zeb_dialogGetStyle() { return layer().style; }

void zeb_dialogInstall() {
    DialogLayer& l = layer();
    // A second hook would run both timers twice per frame, so repeated calls do nothing.
    if (l.installed) return;
    l.installed = true;
    l.frameHook = engine::SceneRunner::instance().addFrameHook(everyFrame);
    ZebOsPresenter presenter;
    presenter.ask = [](const std::wstring& title, const std::wstring& text, const std::vector<std::wstring>& buttons,
                       int cancel, std::function<void(int)> answer) {
        std::vector<std::string> captions;
        for (const std::wstring& button : buttons) captions.push_back(zeb_wcharToUtf8(button));
        zeb_dialogAsk(zeb_wcharToUtf8(title), zeb_wcharToUtf8(text), captions, cancel, std::move(answer));
    };
    presenter.notice = [](const std::wstring& title, const std::wstring& text) {
        zeb_dialogNotice(zeb_wcharToUtf8(title), zeb_wcharToUtf8(text));
    };
    presenter.toast = [](const std::wstring& text) { zeb_dialogToast(zeb_wcharToUtf8(text)); };
    zeb_osSetPresenter(std::move(presenter));
}

void zeb_dialogAsk(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                   int cancel, std::function<void(int)> answer) {
    Card card;
    card.title = title;
    card.text = text;
    card.buttons = buttons;
    card.cancel = cancel;
    card.answer = std::move(answer);
    enqueue(std::move(card));
}

// The cancel index 0 lets Escape close the notice as OK does, and the empty callback is skipped by
// finish.
void zeb_dialogNotice(const std::string& title, const std::string& text) { zeb_dialogAsk(title, text, {"OK"}, 0, {}); }

// A new toast replaces the one on screen and restarts its time; toasts are not queued.
void zeb_dialogToast(const std::string& text) {
    DialogLayer& l = layer();
    l.toastText = text;
    l.toastAge = 0;
    buildToast();
    // Starts invisible because the fade is first worked out in the next updateToast; otherwise the
    // strip would flash at full strength.
    if (l.toastNode) l.toastNode->setOpacity(0);
}

void zeb_dialogCountdown(int from, float stepSeconds, std::function<void()> done) {
    Card card;
    card.countdown = true;
    // A start of 0 or less still shows 1 for one step before `done` runs.
    card.from = std::max(from, 1);
    card.stepSeconds = stepSeconds > 0 ? stepSeconds : 1;
    card.done = std::move(done);
    enqueue(std::move(card));
}

bool zeb_dialogIsShowing() { return layer().showing; }

std::string zeb_dialogShownTitle() {
    const DialogLayer& l = layer();
    return l.showing && !l.current.countdown ? l.current.title : std::string();
}

std::vector<std::string> zeb_dialogShownButtons() {
    const DialogLayer& l = layer();
    return l.showing && !l.current.countdown ? l.current.buttons : std::vector<std::string>();
}

// Also -1 during a countdown, which has no buttons to focus.
int zeb_dialogFocus() { return layer().showing ? layer().focus : -1; }

engine::Rect zeb_dialogButtonRect(int i) {
    const DialogLayer& l = layer();
    if (!l.showing || i < 0 || i >= int(l.buttons.size())) return engine::Rect();
    return l.buttons[std::size_t(i)].box;
}

int zeb_dialogCountdownNumber() {
    const DialogLayer& l = layer();
    return l.showing && l.current.countdown ? l.countdownShown : 0;
}

std::string zeb_dialogShownToast() { return layer().toastText; }

// Answers through the same finish as a key or touch, so the callback has run by the time this
// returns true. A countdown or an index outside the buttons is refused with false.
bool zeb_dialogAnswer(int button) {
    DialogLayer& l = layer();
    if (!l.showing || l.current.countdown || button < 0 || button >= int(l.current.buttons.size())) return false;
    finish(button);
    return true;
}

// Shown and waiting cards are discarded without running their callbacks. The pause is lifted only
// if this layer holds it, and zeb_dialogInstall can be called again afterwards.
void zeb_dialogResetForTests() {
    DialogLayer& l = layer();
    dropCardNodes();
    if (l.toastNode) l.toastNode->removeFromParentAndCleanup(true);
    l.toastNode = nullptr;
    l.toastText.clear();
    l.waiting.clear();
    l.current = Card();
    l.showing = false;
    if (l.holding) engine::SceneRunner::instance().resume();
    l.holding = false;
    if (l.installed) {
        engine::SceneRunner::instance().removeFrameHook(l.frameHook);
        zeb_osSetPresenter({});
    }
    l.installed = false;
    l.frameHook = 0;
    if (l.root) {
        l.root->removeFromParentAndCleanup(true);
        l.root->release();
        l.root = nullptr;
    }
    engine::EventDispatcher* dispatcher = engine::SceneRunner::existingDispatcher();
    // Takes the pointer by reference so that the field itself becomes null, which makes
    // registerListeners create new listeners later. The release balances the retain made there and
    // is done even when no dispatcher exists.
    auto drop = [dispatcher](auto*& listener) {
        if (!listener) return;
        if (dispatcher && listener->isRegistered()) dispatcher->removeEventListener(listener);
        listener->release();
        listener = nullptr;
    };
    drop(l.keys);
    drop(l.touches);
    drop(l.wheel);
    l.style = ZebDialogStyle();
}
