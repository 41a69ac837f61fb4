// Board set-up and display: the layers, the HUD of every mode, the start overlay with its preview,
// the per-mode extras, the display refresh and the "Tap" hint.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "game/common/button_tags.h"
#include "game/common/circle_action_node.h"
#include "game/common/kept_action.h"
#include "game/tiles/best_line.h"
#include "game/tiles/moverbase.h"
#include "kora/hNodeUtils.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/scene/ZebSprite.h"
#include "zeb/platform/ZebText.h"

// Builds a tile board's layers, HUD, start overlay and preview, then keeps the display in step
// with the game's counters. init stacks the layers under root_layer, buildHud creates hidden
// labels and bars, and buildModeHud reveals those the mode needs, so buildHud must come first.
// startGame removes the overlay and, in a duel, starts the opponent too, while pressBack ends a
// running duel for both boards. u_refresh compares score, lives and time with the values last
// shown and rewrites what changed; a changed life count sets off a heart break from a reused pool.
// u_banner and u_taphint draw from the current row's black cell.
bool moverbase::init() {
    using namespace engine;
    if (!Layer::init()) return false;
    createClock();

    // A board whose opponent already takes touches draws no target of its own and goes on with
    // duel_target as it stands.
    if (mode == gm_duel && !preview) {
        if (!opponent || !opponent->isTouchEnabled()) {
            // Worked example: r = 0.5 gives 1 - cos(pi/4) = 0.293, times 90 plus 30 is 56.4, cut
            // to 56.
            const double r = static_cast<double>(__kora__::h_rand_0_1());
            // 30 tiles at least, up to 90 more; 1 - cos(r pi/2) eases in, so most targets lie near 30.
            duel_target = static_cast<int>((1 - std::cos(r * 3.14159265358979323846 / 2)) * 90 + 30);
        }
    }
    if (mode == gm_duel) target = step = duel_target;

    __kora__::setAp_mm(this);
    Page::page_set(columns, columns);
    // The cell size is copied right after page_set; u_banner later derives its stripe heights from
    // cell_dh.
    cell_dw = page_dw;
    cell_dh = page_dh;
    const Size visible = zeb_vsSize();
    setContentSize(visible);

    root_layer = Layer::create();
    root_layer->setContentSize(visible);
    __kora__::setAp_mm(root_layer);
    root_layer->setPosition(visible.width / 2, visible.height / 2);
    addChild(root_layer, 1);

    for (std::size_t i = 0; i < markers.size(); ++i) {
        Layer* marker = circle_action_node();
        marker->setPosition(visible.width / 2, visible.height / 2);
        marker->setVisible(false);
        // Markers hang on the board itself, not on root_layer, 20 above its z-order, so they are
        // drawn over everything inside root_layer.
        addChild(marker, root_layer->getLocalZOrder() + 20);
        marker->pause();
        markers[i] = marker;
        // The sequence is built here but not run. When run, it hides the marker after 0.2 s and
        // pauses it, which restores the state this loop sets up.
        marker_hides[i] = Sequence::create({DelayTime::create(0.2f), Hide::create(), CallFunc::create([](Node* n) { n->pause(); })});
    }

    board_layer = Layer::create();
    board_layer->setContentSize(visible);
    __kora__::setAp_mm(board_layer);
    board_layer->setPosition(visible.width / 2, visible.height / 2);
    // Only this layer turns; the effects and overlay layers are its siblings, so the HUD does not
    // turn with the tiles.
    board_layer->setRotation(orientation == kTurned ? 180.0f : 0.0f);
    root_layer->addChild(board_layer, 1);
    board_layer->addChild(tile_layer, -100);
    // tile_layer existed before init with an extra reference. It is given up only after addChild
    // has made the board layer an owner, and clearing the flag prevents a second release.
    if (tile_layer_held) {
        tile_layer->release();
        tile_layer_held = false;
    }

    darkness_layer = LayerColor::create(Color4B(0, 0, 0, 255), visible.width, visible.height);
    // Starts fully transparent. At z 20 it can darken the board at z 1 while the HUD at 100 and
    // the overlay at 200 stay bright.
    darkness_layer->setOpacity(0);
    __kora__::setAp_mm(darkness_layer);
    darkness_layer->setPosition(visible.width / 2, visible.height / 2);
    root_layer->addChild(darkness_layer, 20);

    effects_layer = Layer::create();
    effects_layer->setContentSize(visible);
    __kora__::setAp_mm(effects_layer);
    effects_layer->setPosition(visible.width / 2, visible.height / 2);
    root_layer->addChild(effects_layer, 100);

    overlay_layer = Layer::create();
    overlay_layer->setContentSize(visible);
    __kora__::setAp_mm(overlay_layer);
    overlay_layer->setPosition(visible.width / 2, visible.height / 2);
    root_layer->addChild(overlay_layer, 200);

    buildHud();
    // The attract demo runs at once and hides its overlay layer: it gets no start overlay.
    if (!preview && mode != gm_demo) buildStartOverlay();
    if (mode == gm_colours)
        __kora__::hSNode::getInstance()->auto_func(effects_layer, [this](Node*) { u_banner(); }, -1, 0);
    buildModeHud();

    u_cdata();
    if (mode == gm_duel && !preview) buildDuelFinish();

    scheduleUpdate();
    // The opponent already takes touches, so this board finishes without asking for them. The same
    // flag decided above which board draws the duel target.
    if (mode == gm_duel && opponent && opponent->isTouchEnabled()) return true;
    if (!preview) setTouchEnabled(true);
    return true;
}

// ---- Layers of the HUD ----------------------------------------------------------------------------

namespace {

constexpr int kBannerTag = 1025;
constexpr int kStripTag = 1026;
// A stripe stands at its tag's z-order; the score label moves onto the banner at the strip's.
constexpr int kScoreOnBannerZ = kStripTag;
// The start overlay's back and start buttons, over its dimming layer.
constexpr int kOverlayButtonZ = 909;
constexpr int kTapHintTag = 7001;

// Labels start hidden and buildModeHud shows the ones the mode needs. Z-order 101 puts them over
// the bars at 100.
engine::Label* hudLabel(engine::Node* parent, const char* font, const char* text, engine::Color3B colour, engine::Vec2 at) {
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    label->setColor(colour);
    label->setPosition(at);
    label->setVisible(false);
    parent->addChild(label, 101);
    return label;
}

engine::ProgressTimer* hudBar(engine::Node* parent, const char* picture, float percent) {
    using namespace engine;
    ProgressTimer* bar = ProgressTimer::create(ZebSprite::create(picture));
    bar->setType(ProgressTimer::Type::Bar);
    // The midpoint at the left edge and a change rate along x alone make the bar grow from left to
    // right at full height.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(percent);
    const Size size = bar->getContentSize();
    // The picture is stretched to the screen's width and to 13 units of height. The size checks
    // avoid a division by zero for a picture without a size.
    if (size.width > 0) bar->setScaleX(zeb_vsWidth() / size.width);
    if (size.height > 0) bar->setScaleY(13 / size.height);
    bar->setPosition(zeb_vsWidth() / 2, zeb_vsHeight() - 6);
    bar->setVisible(false);
    parent->addChild(bar, 100);
    return bar;
}

// A picture sized and placed like a bar.
engine::Sprite* barPicture(engine::Node* parent, const char* picture, const engine::ProgressTimer* bar, int z) {
    engine::Sprite* s = ZebSprite::create(picture);
    const engine::Size size = s->getContentSize();
    // The scale comes from the bar's displayed size: a bar 320 wide at scale 2 shows 640, so a
    // picture 128 wide gets scale 5.
    if (size.width > 0) s->setScaleX(bar->getContentSize().width * bar->getScaleX() / size.width);
    if (size.height > 0) s->setScaleY(bar->getContentSize().height * bar->getScaleY() / size.height);
    s->setPosition(bar->getPosition());
    parent->addChild(s, z);
    return s;
}

// The node's own rotation is left out, so a caller can cancel the sum with the node's rotation or
// add to it. A node without a parent gives 0.
float rotationOfAncestors(const engine::Node* node) {
    float sum = 0;
    for (const engine::Node* n = node->getParent(); n; n = n->getParent()) sum += n->getRotation();
    return sum;
}

// The host layer of the game scene (the page layer of a scene named "PageMover") that holds
// `node`, or null.
engine::Node* gameSceneHostOf(engine::Node* node) {
    // Climbs until the parent is the scene itself, so the result is a direct child of the scene. A
    // node not attached to such a scene gives null, and buildPreview then falls back to the
    // overlay layer.
    for (engine::Node* n = node; n && n->getParent(); n = n->getParent()) {
        auto* scene = dynamic_cast<ZebScene*>(n->getParent());
        if (scene && std::string(scene->getSceneName()) == "PageMover") return n;
    }
    return nullptr;
}

}  // namespace

void moverbase::buildHud() {
    using namespace engine;
    const float w = zeb_vsWidth();
    score_label = hudLabel(effects_layer, "fonts/e-64.fnt", "0", Color3B(255, 64, 64), Vec2(0.5f * w, 0));
    // The label is created at height 0 because its own height is needed to find the line one label
    // height below the top edge. The line is kept in hud_y0 for the heart and the levels clock.
    const float y0 = zeb_vsHeight() - score_label->getContentSize().height;
    hud_y0 = y0;
    score_label->setPositionY(y0);
    // A mode with a step starts as a fraction, such as "0/30" for step 30; the others keep the
    // plain "0".
    if (step != 0) score_label->setString(zeb_format("0/%d", step));

    char clock[32];
    // The allowance is rounded to whole seconds for the first text: 29.6 shows as 30.00 with the
    // seconds mark.
    std::snprintf(clock, sizeof clock, "%d.00\"", static_cast<int>(std::lround(time_allow)));
    clock_label = hudLabel(effects_layer, "fonts/e-64.fnt", clock, Color3B(60, 225, 64), Vec2(0.55f * w, y0));
    __kora__::setAp_rm(clock_label);
    lives_label = hudLabel(effects_layer, "fonts/e-32.fnt", "6", Color3B(0, 255, 0), Vec2(0.8f * w + 40, y0));
    // Must match the "6" in the label, because u_refresh breaks a heart whenever the lives left
    // differ from this number.
    lives_shown = 6;

    count_bar = hudBar(effects_layer, "p4-01-00.png", 0);
    time_bar = hudBar(effects_layer, "p4-02-00.png", 100);
}

void moverbase::buildStartOverlay() {
    using namespace engine;
    const float w = zeb_vsWidth(), h = zeb_vsHeight();
    const bool duel = mode == gm_duel;
    // Shared by the HUD's back button and the overlay's, so both stand in the same spot and the
    // button does not seem to move when the overlay goes.
    auto placeBack = [duel, w, h](ZebMenu* button) {
        button->setPosition(0.15f * w, 0.92f * h);
        if (duel) __kora__::__change_anchor_point(button, 0, 1);
        __kora__::__reset_scale_from_wrold(button, duel ? 0.75f : 1.0f, duel ? 0.75f : 1.0f);
    };

    // This button belongs to the HUD and remains after the overlay is removed. It calls pressBack,
    // which can end a running duel, while the overlay's button leads straight to game_over.back.
    ZebMenu* back = ZebMenu::createWithImage("p3-01.png1");
    effects_layer->addChild(back, 6547);
    placeBack(back);
    hud_back = back;
    // Its pictures take the button's opacity (the HUD fades it while a caption passes under it).
    for (Node* item : back->getChildren()) item->setCascadeOpacityEnabled(true);
    back->setMenuCallback([this](ZebMenu*) {
        if (__kora__::hSNode::lock(true)) pressBack();
    });

    // Black at 196 of 255 leaves about 23 percent of the picture's brightness. The very low
    // z-order keeps it behind the overlay's other children.
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 196), w, h);
    overlay_layer->addChild(dim, -2014);

    ZebMenu* back2 = ZebMenu::createWithImage("p3-01.png1");
    overlay_layer->addChild(back2, kOverlayButtonZ, kOverlayBackTag);
    placeBack(back2);
    back2->setMenuCallback([this](ZebMenu*) {
        if (__kora__::hSNode::lock(true)) game_over.back();
    });

    ZebMenu* start = ZebMenu::createWithImage("p9-15.png1");
    overlay_layer->addChild(start, kOverlayButtonZ, kOverlayStartTag);
    start->setPosition(0.5f * w, start->getContentSize().height * 0.55f + 10);
    if (duel) {
        __kora__::__change_anchor_point(start, 0.5f, 0);
        __kora__::__reset_scale_from_wrold(start, 0.75f, 0.75f);
    }
    start->setMenuCallback([this](ZebMenu*) {
        if (__kora__::hSNode::lock(false)) startGame();
    });

    char name[32];
    // The title picture's number is the mode's value plus 4, padded to two digits: a mode of value
    // 3 loads p9-07.png1.
    std::snprintf(name, sizeof name, "p9-%02d.png1", static_cast<int>(mode) + 4);
    Sprite* title = ZebSprite::create(name);
    __kora__::__change_anchor_point(title, 0.5f, 1);
    // Read after placeBack has placed and scaled the button, since the title hangs 10 units below
    // its lower edge.
    const Rect backBox = back2->getBoundingBox();
    title->setPosition(0.5f * w, backBox.minY() - 10);
    overlay_layer->addChild(title, 10);

    // The player's best stands under the card, the preview under both.
    const float cardBottom = title->getBoundingBox().minY();
    const float best = start_best_line(overlay_layer, mode, 0.5f * w, cardBottom - 14);
    // A result above 0 from start_best_line is taken as the height used. With cardBottom 600, a
    // best line of 40 gives 600 - 20 - 54 = 526, and no best line gives 580.
    const float bandTop = cardBottom - 20 - (best > 0 ? best + 14 : 0);
    const float bandBottom = start->getBoundingBox().maxY() + 20;
    buildPreview(bandBottom, bandTop);
}

void moverbase::buildPreview(float bandBottom, float bandTop) {
    using namespace engine;
    const float w = zeb_vsWidth(), h = zeb_vsHeight();
    const float band = bandTop - bandBottom;
    // On a short screen the card and the start button can leave no room between them; the overlay
    // then goes without a preview.
    if (band <= 1) return;
    const Vec2 centre(0.5f * w, (bandTop + bandBottom) / 2);
    const game_mode saved = page_next_gm;
    if (mode != gm_duel) {
        // page_next_gm holds this mode just while create_auto_circle runs and is then put back, so
        // later users of it see the value they expect.
        page_next_gm = mode;
        // The preview keeps the screen's proportions: on a 720 by 1280 screen a band of 640 gives
        // a board of 360 by 640.
        overlay_preview = create_auto_circle(overlay_layer, Size(w * band / h, band), centre);
        if (overlay_preview) overlay_preview->parent_game = this;
        page_next_gm = saved;
        return;
    }
    // The duel's preview waits until the boards stand in their host, then faces this player.
    runAction(Sequence::create({DelayTime::create(0.03f), CallFunc::create([this, centre, band, w, h] {
        // The start button may have been pressed during the delay. startGame then has set running
        // and cleared overlay_layer, which the code below uses, so this check must come first.
        if (running || over) return;
        const game_mode before = page_next_gm;
        page_next_gm = mode;
        Node* host = gameSceneHostOf(this);
        if (host) {
            // overlay_layer and the host have different coordinate spaces, so points pass through
            // world space on their way from one to the other.
            const Vec2 at = host->convertToNodeSpace(overlay_layer->convertToWorldSpace(centre));
            // The band as it shows on screen: the duel's boards are scaled and turned in the host.
            const Vec2 top = host->convertToNodeSpace(overlay_layer->convertToWorldSpace(Vec2(centre.x, centre.y + band / 2)));
            const Vec2 bottom = host->convertToNodeSpace(overlay_layer->convertToWorldSpace(Vec2(centre.x, centre.y - band / 2)));
            // The preview keeps the shape of a duel board (half the screen's height along the
            // band, its width across) and its length along the band is at most the band's, so it
            // keeps its gap to the card and to the start button on tall screens too.
            const float k = top.distance(bottom) / std::max(w, 0.5f * h);
            // Example on a 720 by 1280 screen with a band of 360 in the host: the divisor is
            // max(720, 640) = 720, k is 0.5 and the size is 320 by 360.
            const Size size(0.5f * h * k, w * k);
            moverbase* board = create_auto_circle(host, size, at);
            if (board && board->getParent()) {
                // Climbs from the board's parent to the node directly under the host. That
                // outermost node is what startGame has to remove to take away the whole preview.
                Node* view = board->getParent();
                while (view->getParent() && view->getParent() != host) view = view->getParent();
                // The board turns inside its clipped view (clipping follows the screen's axes),
                // and is scaled so that, turned, it fills the view.
                board->setRotation(getRotation() + rotationOfAncestors(this));
                const Size own = board->getContentSize();
                // Width is matched with height because the board lies on its side in the view.
                // With a view of 320 by 360 and a board of 720 by 1280 the scale is max(0.25, 0.5)
                // = 0.5, so no gap is left.
                if (own.width > 0 && own.height > 0)
                    board->setScale(std::max(size.width / own.height, size.height / own.width));
                duel_preview_view = view;
                board->parent_game = this;
                overlay_preview = board;
            }
        } else {
            overlay_preview = create_auto_circle(overlay_layer, Size(w * band / h, band), centre);
            if (overlay_preview) overlay_preview->parent_game = this;
        }
        page_next_gm = before;
    })}));
}

void moverbase::buildModeHud() {
    using namespace engine;
    const float w = zeb_vsWidth();
    switch (mode) {
        case gm_race:
            count_bar->setVisible(true);
            break;
        case gm_timed:
            time_bar->setVisible(true);
            // The bar lies at z 100, this picture behind it at 99 and the flash at 98.
            // showTimeWarning stretches the flash upwards and downwards, so it shows beyond the
            // bar.
            barPicture(effects_layer, "p4-04-00.png", time_bar, 99);
            time_flash = barPicture(effects_layer, "p4-03-00.png", time_bar, 98);
            time_flash->setVisible(false);
            score_label->setVisible(true);
            break;
        case gm_lives:
            heart = ZebSprite::create("p10-01.png");
            heart->setPosition(0.8f * w, hud_y0);
            effects_layer->addChild(heart, 101);
            lives_label->setVisible(true);
            lives_shown = 6;
            score_label->setVisible(true);
            break;
        case gm_levels: {
            count_bar->setVisible(true);
            // In this mode clock_label stays hidden and serves as the source: u_refresh still
            // updates its text and colour and copies them to the separate labels of the row.
            clock_label->setPosition(0.85f * w, hud_y0);
            Layer* row = Layer::create();
            row->setContentSize(clock_label->getContentSize());
            __kora__::setAp_rm(row);
            row->setPosition(clock_label->getPosition());
            effects_layer->addChild(row, clock_label->getLocalZOrder() + 1);
            digit_row = row;
            // Right to left the labels hold the seconds mark, two digits, the dot and the whole
            // seconds; each ends where the one to its right begins, by the width of what it holds
            // (a digit's, the dot's, the mark's), so the row reads as the clock's text does.
            auto widthOf = [](const char* text) {
                return Label::createWithBMFont("fonts/e-64.fnt", text)->getContentSize().width;
            };
            // Entry i - 1 is the width of what digits[i] holds, so four widths serve five labels;
            // the first label needs none because nothing stands to its left.
            const float cells[4] = {widthOf("."), widthOf("0"), widthOf("0"), widthOf("\"")};
            const float rowW = clock_label->getContentSize().width;
            const float rowH = clock_label->getContentSize().height;
            float right = rowW;
            // With a row width of 200 and widths of 10 for the dot, 30 for a digit and 15 for the
            // mark, the right edges from last to first are 200, 185, 155, 125 and 115.
            for (std::size_t i = digits.size(); i-- > 0;) {
                Label* d = Label::createWithBMFont("fonts/e-64.fnt", "");
                __kora__::setAp_rm(d);
                d->setPosition(right, rowH / 2);
                if (i > 0) right -= cells[i - 1];
                row->addChild(d);
                digits[i] = d;
            }
            break;
        }
        case gm_demo:
            effects_layer->setVisible(false);
            overlay_layer->setVisible(false);
            darkness_layer->setVisible(false);
            break;
        default:
            score_label->setVisible(true);
            break;
    }
}

void moverbase::buildDuelFinish() {
    using namespace engine;
    // The top edge of the last normal row before the finish rows.
    float top = -1;
    // Walks from the oldest row and stops at the first special one, so top ends as the upper edge
    // of the last normal row before it. Without a normal row it stays -1 and no picture is added.
    for (RowPos p = oldest_row; !(p == gen_end); ++p) {
        const line_type& row = rows[p];
        if (row.isSpecial()) break;
        top = row.y + row.cell_h;
    }
    if (top < 0) return;
    const int index = static_cast<int>(gm_duel) + 1;
    char name[32];
    std::snprintf(name, sizeof name, "p7-%02d.png", PageData::getInstance()->face_index[index]);
    Sprite* face = ZebSprite::create(name);
    __kora__::__change_anchor_point(face, 0.5f, 0);
    const Size size = face->getContentSize();
    if (size.width > 0 && size.height > 0) face->setScale(zeb_vsWidth() / size.width, zeb_vsHeight() / size.height);
    face->setPosition(zeb_vsWidth() / 2, top);
    // The picture is a child of tile_layer because top is measured in that layer's coordinates.
    tile_layer->addChild(face, 99);
}

// ---- Buttons --------------------------------------------------------------------------------------

void moverbase::startGame() {
    // A second press, or a call on a finished board, does nothing.
    if (running || over) return;
    __kora__::hSNode::_playmusic("game_begin.wav");
    // Set before the opponent is started below. Its startGame looks back at this board, and the
    // flag stops the two from calling each other without end.
    running = 1;
    if (overlay_layer && overlay_layer->getParent()) __kora__::hSNode::getInstance()->remover_node(overlay_layer);
    overlay_layer = nullptr;  // it goes in the next update
    // The duel's preview hangs in the scene's host and not in the overlay, so removing the overlay
    // does not take it along.
    if (duel_preview_view && duel_preview_view->getParent()) __kora__::hSNode::getInstance()->remover_node(duel_preview_view);
    duel_preview_view = nullptr;
    if (overlay_preview) released_preview = overlay_preview;
    overlay_preview = nullptr;
    if (mode == gm_duel && opponent && !opponent->running) opponent->startGame();
}

void moverbase::pressBack() {
    if (mode == gm_duel && running && !over) {
        // Both boards are marked over before either OverLayer call. The player who pressed gets
        // the failure flag, the opponent just the end of the duel.
        over = 1;
        moverbase* other = opponent;
        if (other && !other->over) other->over = 1;
        OverLayer(of_failure | of_duel_end);
        if (other) other->OverLayer(of_duel_end);
        return;
    }
    // Outside a running duel the press goes back at once; on a finished board it is ignored.
    if (!over) game_over.back();
}

// ---- Display refresh ------------------------------------------------------------------------------

void moverbase::u_refresh() {
    using namespace engine;
    const float left = time_allow - time_used;
    // Only while the clock runs: a game that ended with seconds left must not keep ticking.
    if (time_allow > 0.002f && left > 0.002f && left < 3 && !preview && running && !over) showTimeWarning();
    // Clamped at zero so that overtime does not give a negative percentage. With 30 s allowed and
    // 12 s used the bar stands at 60.
    if (time_bar && time_bar->isVisible() && time_allow > 0) time_bar->setPercentage(std::max(0.0f, left) * 100 / time_allow);
    if (count_bar && step != 0 && (mode == gm_race || mode == gm_levels))
        count_bar->setPercentage(static_cast<float>(stage_count) * 100 / static_cast<float>(step));

    // result.value doubles as the score last shown, so the text is rebuilt just when the score has
    // moved on.
    if (score_label && score_label->isVisible() && score != result.value) {
        char text[32];
        bool remember = true;
        // With step 20 and target already raised to 60, a score of 40 that has just cleared a
        // stage shows "40/40" for half a row time and then "0/20". Not remembering the score in
        // between makes the next refresh come back here. Reaching the target shows the full total.
        if (has(sw_count_target)) {
            if (score == target) {
                std::snprintf(text, sizeof text, "%d/%d", score, target);
            } else if (stage_count == 0 && score > 0 && elapsed - stage_cleared_at < row_time * 0.5f) {
                std::snprintf(text, sizeof text, "%d/%d", score, target - step);
                remember = false;  // the new stage's count follows after half a row time
            } else {
                std::snprintf(text, sizeof text, "%d/%d", stage_count, step);
            }
        } else {
            std::snprintf(text, sizeof text, "%d", score);
        }
        score_label->setString(text);
        if (remember) result.value = score;
    }

    // One heart breaks for a change in the count, however many lives it covers.
    if (mode == gm_lives && lives_label && lives - lives_used != lives_shown) {
        lives_shown = lives - lives_used;
        char text[16];
        std::snprintf(text, sizeof text, "%d", lives_shown);
        lives_label->setString(text);
        breakHeart();
    }

    // result.time is the time last shown, and changes under 0.002 s are skipped. The levels mode
    // is let through although its clock is hidden, because the digit row reads that text.
    if (clock_label && (clock_label->isVisible() || mode == gm_levels) && std::fabs(elapsed - result.time) >= 0.002f) {
        if (has(sw_countdown)) {
            // Below 0.02 s, negative values included, the countdown shows zero.
            const float shown = left < 0.02f ? 0.0f : left;
            clock_label->setString(saveXdata::TimerFloatToString(shown));
            clock_label->setColor(left > 3 ? Color3B(60, 225, 64) : Color3B(255, 36, 36));
        } else {
            clock_label->setString(saveXdata::TimerFloatToString(elapsed));
        }
        result.time = elapsed;
    }
    if (digit_row) {
        const std::string& text = clock_label->getString();
        if (text.size() > 4) {
            // The last four characters go to one label apiece and what precedes them to the first:
            // 30.00 with its mark splits into "30", the dot, "0", "0" and the mark. A text of four
            // characters or fewer leaves the row as it was.
            const std::size_t head = text.size() - 4;
            digit_text.assign(text, 0, head);
            digits[0]->setString(digit_text);
            for (std::size_t i = 0; i < 4; ++i) {
                digit_text.assign(1, text[head + i]);
                digits[i + 1]->setString(digit_text);
            }
            for (Label* d : digits) d->setColor(clock_label->getColor());
        }
    }
}

void moverbase::showTimeWarning() {
    using namespace engine;
    const __kora__::hTimer* timer = __kora__::hTimer::peekInstance();
    const float now = timer ? timer->_time : 0.0f;
    // u_refresh calls this repeatedly during the last three seconds, so warnings are held at least
    // 0.5 s apart. A negative last_warning means that none has been given yet.
    if (last_warning >= 0 && now - last_warning < 0.5f) return;
    last_warning = now;
    __kora__::hSNode::_playmusic("cat_time.wav");
    // The sound above plays even where no time bar is shown; the flash needs both the bar and its
    // picture.
    if (!time_bar || !time_bar->isVisible() || !time_flash) return;
    // An earlier flash leaves the picture stretched, faded and hidden, so its actions are stopped
    // and opacity, visibility and height are set anew.
    time_flash->stopAllActions();
    time_flash->setVisible(true);
    time_flash->setOpacity(255);
    const float barY = time_bar->getContentSize().height * time_bar->getScaleY();
    const float picH = time_flash->getContentSize().height;
    // With a bar 13 high and a picture 26 high the flash starts at scale 0.5 and grows to 1. It
    // lasts 0.3 s, less than the gap between warnings.
    const float sy = picH > 0 ? barY / picH : 1;
    time_flash->setScaleY(sy);
    time_flash->runAction(Sequence::create({Spawn::create({ScaleTo::create(0.3f, time_flash->getScaleX(), sy * 2), FadeOut::create(0.3f)}),
                                            Hide::create()}));
}

namespace {
// The broken heart's shake: three small jolts, each out and back in 0.027 s. The jolts are drawn
// afresh at every break, so the kept action shakes differently each time.
class heart_shake : public engine::ActionInterval {
public:
    static constexpr float kStep = 0.027f;
    static heart_shake* create() {
        auto* shake = new heart_shake();
        // Three jolts with a way out and a way back make six steps, 0.162 s in all.
        shake->initWithDuration(6 * kStep);
        shake->autorelease();
        return shake;
    }
    void set_jolt(int i, engine::Vec2 jolt) { jolts_[i] = jolt; }
    // The start position is not copied, since startWithTarget reads it from the new target.
    heart_shake* clone() const override {
        heart_shake* copy = create();
        for (int i = 0; i < 3; ++i) copy->jolts_[i] = jolts_[i];
        return copy;
    }
    // A shake ends where it began, so an equal copy serves as its reverse.
    heart_shake* reverse() const override { return clone(); }
    void startWithTarget(engine::Node* target) override {
        engine::ActionInterval::startWithTarget(target);
        // The jolts are offsets from this point, so the target must be in place before the action
        // starts.
        start_ = target->getPosition();
    }
    void update(float t) override {
        engine::Node* target = getTarget();
        if (!target) return;
        // t = 0.25 gives 1.5 steps: k = 1, an odd step on the way back, with half of the first
        // jolt left. At t = 1, k is held at 5 and out is 0, so the target ends exactly at its
        // start and the index stays within the three jolts.
        const float steps = std::clamp(t, 0.0f, 1.0f) * 6;
        const int k = std::min(5, static_cast<int>(steps));
        const float out = k % 2 == 0 ? steps - static_cast<float>(k) : 1 - (steps - static_cast<float>(k));
        target->setPosition(start_ + jolts_[k / 2] * out);
    }

private:
    heart_shake() = default;
    engine::Vec2 jolts_[3];
    engine::Vec2 start_;
};
}  // namespace

// Builds the two halves on a set's first use and reuses them later. Each call also makes sure that
// they hang in the current effects_layer just above the heart.
void moverbase::makeHeartBreak(HeartBreak& set) {
    using namespace engine;
    if (!effects_layer) return;
    for (int side = 0; side < 2; ++side) {
        if (!set.halves[side]) {
            Sprite* half = ZebSprite::create(side == 0 ? "p10-01-01.png" : "p10-01-02.png");
            heart_shake* shake = heart_shake::create();
            const float dir = side == 0 ? -1.0f : 1.0f;
            // The half's user object keeps the whole action, and set.shakes keeps the shake inside
            // it, so breakHeart can change the jolts without rebuilding anything. The moves take
            // 0.162 + 0.3 + 0.2 = 0.662 s, and the fade is done shortly before, at 0.6 s.
            half->setUserObject(Spawn::create(
                {Sequence::create({shake, EaseIn::create(MoveBy::create(0.3f, Vec2(dir * 130, -320)), 2),
                                   MoveBy::create(0.2f, Vec2(dir * 60, -960)), Hide::create()}),
                 FadeOut::create(0.6f)}));
            half->setVisible(false);
            set.halves[side] = half;
            set.shakes[side] = shake;
        }
        auto* half = set.halves[side].as<Sprite>();
        const int z = heart ? heart->getLocalZOrder() + 1 : 0;
        // A node can have just one parent, so a half from another layer is detached first; the
        // set's reference keeps it alive meanwhile.
        if (half->getParent() != effects_layer) {
            half->removeFromParent();
            effects_layer->addChild(half, z);
        } else if (half->getLocalZOrder() != z) {
            half->setLocalZOrder(z);
        }
    }
}

void moverbase::breakHeart() {
    using namespace engine;
    if (!heart || !effects_layer) return;
    HeartBreak& set = heart_breaks[next_heart_break];
    // The sets are used in turn, so breaks in quick succession can overlap on screen. When the
    // turn comes round again, the oldest set is restarted.
    next_heart_break = (next_heart_break + 1) % heart_breaks.size();
    makeHeartBreak(set);
    for (int side = 0; side < 2; ++side) {
        auto* half = set.halves[side].as<Sprite>();
        auto* action = static_cast<Action*>(half->getUserObject());
        // The same action object is run again below, so a run still in progress has to be stopped
        // first.
        half->stopAction(action);
        for (int i = 0; i < 3; ++i) set.shakes[side].as<heart_shake>()->set_jolt(i, __kora__::ccp_by_rrad(5));
        // The last run left the half far below, transparent and hidden. Position, opacity and
        // visibility are restored before the shake records its start.
        half->setPosition(heart->getPosition());
        half->setOpacity(255);
        half->setVisible(true);
        half->runAction(action);
    }
}

void moverbase::u_banner() {
    using namespace engine;
    if (current_row == shown_end) return;
    auto colourOf = [](line_type& row) -> int {
        if (row.isSpecial()) return 0;
        chessman_type* black = row.blackCell();
        if (!black || !black->layer[0]) return 0;
        const int c = static_cast<int>(black->layer[0]->colour);
        // 0 stands for no colour. Accepted values run from 401 to 408, which keeps the index
        // colour - 401 within 0 to 7 and the picture number within 01 to 08.
        return c >= 401 && c <= 408 ? c : 0;
    };
    auto stripe = [this](int colour, int tag, float height) {
        // Banner and strip have separate stores because both may need the same colour at once, and
        // one sprite cannot stand in two places.
        __kora__::hSaveRef& kept = (tag == kBannerTag ? banner_stripes : strip_stripes)[static_cast<std::size_t>(colour - 401)];
        if (!kept) {
            char name[32];
            std::snprintf(name, sizeof name, "p4-%02d-01.png", colour - 400);
            kept = ZebSprite::create(name);
        }
        auto* s = kept.as<Sprite>();
        s->setOpacity(255);
        const Size size = s->getContentSize();
        const float w = zeb_vsWidth();
        if (size.width > 0 && size.height > 0) {
            // A wide picture is shrunk to the screen but a narrow one is not widened: at screen
            // width 720 a picture of 900 gets 0.8 and one of 600 keeps 1.
            const float sx = std::min(1.0f, w / size.width);
            s->setScale(sx, height / size.height);
        }
        __kora__::__change_anchor_point(s, 0.5f, 1);
        s->setPosition(w / 2, zeb_vsHeight());
        effects_layer->addChild(s, tag, tag);
        return s;
    };
    const int colour = colourOf(rows[current_row]);
    // A row without a colour leaves the present banner in place.
    if (colour != 0) {
        if (banner_colour != colour || !effects_layer->getChildByTag(kBannerTag)) {
            effects_layer->removeChildByTag(kBannerTag);
            stripe(colour, kBannerTag, cell_dh);
            banner_colour = colour;
        }
        Node* banner = effects_layer->getChildByTag(kBannerTag);
        // True until the label has been raised and shown; after that, later calls skip the
        // recolouring and placing.
        if (banner && score_label && (score_label->getLocalZOrder() < kScoreOnBannerZ || !score_label->isVisible())) {
            effects_layer->reorderChild(score_label, kScoreOnBannerZ);
            score_label->setVisible(true);
            score_label->setColor(Color3B(255, 255, 255));
            __kora__::__change_anchor_point(score_label, 1, 0);
            const Rect box = banner->getBoundingBox();
            score_label->setPosition(box.minX() + box.size.width * 0.95f, box.minY() + box.size.height * 0.05f);
        }
    }
    // The thin strip announces the colour five rows ahead. If that row is not among the shown
    // ones, the strip goes and strip_colour is reset, so the next valid colour is drawn afresh.
    const RowPos ahead = current_row + 5;
    const bool aheadShown = ahead.isInMiddle(oldest_row, shown_end) && !(ahead == shown_end);
    if (!aheadShown) {
        effects_layer->removeChildByTag(kStripTag);
        strip_colour = 0;
        return;
    }
    const int next = colourOf(rows[ahead]);
    if (next != 0 && (strip_colour != next || !effects_layer->getChildByTag(kStripTag))) {
        effects_layer->removeChildByTag(kStripTag);
        stripe(next, kStripTag, cell_dh * 0.2f);
        strip_colour = next;
    }
}

void moverbase::u_taphint() {
    using namespace engine;
    if (mode == gm_demo || !tile_layer) return;
    // The old hint is taken off before the checks below, so it does not linger on a row that has
    // none. The label itself survives in tap_hint for reuse.
    tile_layer->removeChildByTag(kTapHintTag);
    if (current_row == shown_end) return;
    chessman_type* black = rows[current_row].blackCell();
    if (!black || !black->layer[0]) return;
    Sprite* tile = black->layer[0]->getSprite();
    if (!tap_hint) {
        tap_hint = Label::createWithBMFont("fonts/e-128.fnt", "Tap");
        tap_hint_run = RepeatForever::create(Sequence::create({
            FadeTo::create(0.3f, 100), FadeTo::create(0.2f, 255), DelayTime::create(0.3f),
            CallFunc::create([this](Node* n) {
                // Checked at the end of each 0.8 s pulse, so the hint fades up and down until the
                // game runs and the score has reached 5.
                if (running && score >= 5) __kora__::hSNode::getInstance()->remover_node(n);
            }),
        }));
    }
    auto* hint = tap_hint.as<Label>();
    hint->setColor(mode == gm_reverse ? Color3B(255, 25, 25) : Color3B(255, 255, 255));
    hint->setOpacity(255);
    // The label is reused, and the deferred correction below may have left it turned and unevenly
    // scaled.
    hint->setRotation(0);
    hint->setScale(1);
    hint->setPosition(tile->getPosition());
    const float shownW = tile->getContentSize().width * tile->getScaleX();
    const float hintW = hint->getContentSize().width;
    // The word takes 90 percent of the tile's shown width: a tile of 180 and a text of 300 give
    // scale 0.54.
    if (hintW > 0) hint->setScale(0.9f * shownW / hintW);
    tile_layer->addChild(hint, tile->getLocalZOrder(), kTapHintTag);
    const bool duel = mode == gm_duel;
    // The ancestors' scales and rotations are read in this deferred call, not now. It captures
    // just the duel flag and first checks that the hint still has a parent.
    __kora__::hSNode::getInstance()->auto_once(hint, [duel](Node* n) {
        if (!n || !n->getParent()) return;
        float sx = 1, sy = 1;
        for (const Node* a = n->getParent(); a; a = a->getParent()) {
            sx *= a->getScaleX();
            sy *= a->getScaleY();
        }
        if (duel) {
            n->setScaleY(1);
        } else {
            n->setRotation(-rotationOfAncestors(n));
            // Undistorted on a board whose ancestors scale X and Y differently.
            n->setScaleY(n->getScaleX() * (sy != 0 ? sx / sy : 1));
        }
    });
    rerunAction(hint, tap_hint_run.as<Action>());
}
