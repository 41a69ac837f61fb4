#pragma once
// The framework's button: an engine menu holding exactly one ZebMenuItem (normal, selected and
// disabled nodes). On top of the engine's menu it adds
// - a press effect: the pressed picture grows (to 120 %) and shifts (4 right, 4 down) over
//   0.15 s, and on release the normal picture springs back from wherever the press got to;
// - callbacks that receive the button itself (activation, press, release);
// - text buttons whose three labels change together;
// - taps only for the newest scene: a button of a page that is being replaced does nothing;
// - co-operation with an enclosing ZebScrollView: a touch outside the view's window is refused,
//   and a drag of more than 60 units that starts on the button is handed over to the view.
//
// The menu is exactly as big as its largest node, and its position is its centre.

#include <functional>
#include <string>

#include "engine/render/Texture2D.h"  // Label.h keeps a RefPtr<Texture2D>
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "zeb/scene/ZebStackInfo.h"

class ZebMenu;
class ZebScrollView;
class ZebLabel;

class ZebMenuItem : public engine::MenuItemSprite {
public:
    using Callback = std::function<void(ZebMenu*)>;

    /// An item of the three nodes (a null selected or disabled node falls back to the normal
    /// one), without callback; autoreleased.
    static ZebMenuItem* create(engine::Node* normal, engine::Node* selected, engine::Node* disabled);

    /// The item takes the largest width and height of its nodes and centres each of them.
    void updateMenuItemContentSize();

    void setSelectedCallback(Callback callback) { selectedCallback_ = std::move(callback); }
    void setUnselectedCallback(Callback callback) { unselectedCallback_ = std::move(callback); }

    /// Press: the selected node shows, the selected callback runs, then the press spring.
    void selected() override;
    /// Release: the normal node shows, the unselected callback runs, then the release spring.
    void unselected() override;
    /// Runs the menu callback, unless the item belongs to a scene other than the newest one.
    void activate() override;

protected:
    ZebMenuItem() = default;

private:
    ZebMenu* menu() const;
    engine::Vec2 centre() const;
    // Springs the pressed picture out (pressing) or the normal one back, when the menu's effect is on.
    void spring(ZebMenu* owner, bool pressing);

    Callback selectedCallback_;
    Callback unselectedCallback_;
};

class ZebMenu : public engine::Menu, public ZebHinted {
public:
    using Callback = std::function<void(ZebMenu*)>;

    /// Tag of the spring actions, so that a new press stops the running spring.
    static constexpr int kEffectActionTag = static_cast<int>(0xC0C05002u);

    /// A button of three sprite frames (".png1" names are loaded and placed at their designed
    /// position); an empty selected or disabled name repeats the normal picture. Centred on the
    /// visible area otherwise; autoreleased.
    static ZebMenu* createWithImage(const std::string& normal, const std::string& selected = "",
                                    const std::string& disabled = "");
    /// A button of three given nodes; autoreleased.
    static ZebMenu* createWithNode(engine::Node* normal, engine::Node* selected, engine::Node* disabled);
    /// A text button of three bitmap-font labels (the disabled one grey); autoreleased.
    static ZebMenu* createWithBMFont(const std::string& fontFile, const std::string& text);
    /// A text button of three system-font labels (the disabled one grey); autoreleased.
    static ZebMenu* createWithSystemFont(const std::string& text, float fontSize, const std::string& fontName,
                                         engine::Size dimensions = {},
                                         engine::TextHAlignment hAlignment = engine::TextHAlignment::Center,
                                         engine::TextVAlignment vAlignment = engine::TextVAlignment::Center);

    bool initWithNode(engine::Node* normal, engine::Node* selected, engine::Node* disabled);
    bool initWithLabel(engine::Node* normal, engine::Node* selected, engine::Node* disabled);
    /// The menu takes its item's size and centres the item.
    void updateContentSize();

    /// `callback` runs with this button when a tap ends on it.
    void setMenuCallback(Callback callback);
    void setSelectedCallback(Callback callback);
    void setUnselectedCallback(Callback callback);

    void setEffectEnable(bool enabled) { effectEnabled_ = enabled; }
    bool isEffectEnable() const { return effectEnabled_; }
    /// Seconds.
    void setEffectDuration(float seconds) { effectDuration_ = seconds; }
    float getEffectDuration() const { return effectDuration_; }
    void setEffectScale(float scale) { effectScale_ = scale; }
    float getEffectScale() const { return effectScale_; }
    /// Design units from the item's centre.
    void setEffectOffset(engine::Vec2 offset) { effectOffset_ = offset; }
    engine::Vec2 getEffectOffset() const { return effectOffset_; }

    /// The menu's and its item's enabled flag.
    void setEnabled(bool enabled) override;
    ZebMenuItem* getItem() const { return item_; }
    engine::Node* getNormalNode() const;
    engine::Node* getSelectedNode() const;
    engine::Node* getDisabledNode() const;
    bool isLabel() const { return isLabel_; }

    /// Text of a label button (all three labels; GBK or ASCII, or wide); nothing for an image
    /// button.
    void setString(const std::string& text);
    void setWString(const std::wstring& text);
    /// The normal label's text; empty for an image button.
    std::string getString() const;
    std::wstring getWString() const;

    /// The enclosing scroll view found on the first entry, or null.
    ZebScrollView* getScrollViewAncestor() const { return scrollView_; }

    void onEnter() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;

    /// A hint labelled "ZebMenu" for the caller's site at depth level + 1 when it is known
    /// (never on this platform); a negative level removes it.
    void assignStackLevel(int level);
    void assignFileLine(const char* file, int line);
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               std::uint32_t parentFlags) override;

    /// How far (design units) a touch may travel from its start before an enclosing scroll view
    /// takes it over.
    static constexpr float kHandOverDistance = 60;

protected:
    ZebMenu() = default;
    /// Construction shared by the create functions: centred on the visible area, autoreleased.
    static ZebMenu* finish(ZebMenu* menu, bool initialised);
    /// A text button from three copies of one label: normal, pressed, and greyed when disabled.
    static ZebMenu* fromLabels(const std::function<ZebLabel*()>& label);

private:
    /// The scroll view found on entry while the button is still inside it, else null.
    ZebScrollView* liveScrollView() const;

    bool isLabel_ = false;
    bool effectEnabled_ = true;
    float effectDuration_ = 0.15f;
    engine::Vec2 effectOffset_{4, -4};
    float effectScale_ = 1.2f;
    ZebScrollView* scrollView_ = nullptr;
    bool ancestorSearched_ = false;
    engine::Vec2 touchStart_;
    ZebMenuItem* item_ = nullptr;
};
