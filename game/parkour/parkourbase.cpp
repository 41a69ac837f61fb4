#include "game/parkour/parkourbase.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/actions/Actions.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/common/circle_action_node.h"
#include "game/common/kept_action.h"
#include "game/records/PageData.h"
#include "game/tiles/best_line.h"
#include "game/tiles/moverbase.h"
#include "kora/hBlend.h"
#include "kora/hNodeUtils.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "kora/hTimer.h"
#include "zeb/ZebScreen.h"
#include "zeb/scene/ZebLabel.h"
#include "zeb/scene/ZebMenu.h"
#include "zeb/scene/ZebScene.h"
#include "zeb/scene/ZebScrollView.h"
#include "zeb/scene/ZebSprite.h"

using namespace __kora__;
using engine::Vec2;

// The lane change: moves the runner to its new lane in the move time and then runs the
// continuation. The layer keeps two and starts them in turn, so a move never allocates.
class parkour_lane_move : public engine::ActionInterval {
public:
    static parkour_lane_move* create(parkourbase* owner) {
        auto* move = new parkour_lane_move(owner);
        move->initWithDuration(0);
        move->autorelease();
        return move;
    }
    void prepare(float seconds, Vec2 to, bool left) {
        initWithDuration(seconds);
        end_ = to;
        left_ = left;
    }
    parkour_lane_move* clone() const override {
        auto* copy = create(owner_);
        copy->prepare(getDuration(), end_, left_);
        return copy;
    }
    parkour_lane_move* reverse() const override { return nullptr; }
    void startWithTarget(engine::Node* target) override {
        engine::ActionInterval::startWithTarget(target);
        start_ = target->getPosition();
        done_ = false;
    }
    void update(float t) override {
        if (engine::Node* target = getTarget()) target->setPosition(start_ + (end_ - start_) * t);
        if (t >= 1 && !done_) {
            done_ = true;
            owner_->after_move(left_);
        }
    }

private:
    explicit parkour_lane_move(parkourbase* owner) : owner_(owner) {}
    parkourbase* owner_;
    Vec2 start_, end_;
    bool left_ = false;
    bool done_ = false;
};

namespace {

constexpr float kUnitsPerMetre = parkour_chess::__unit_per_metre;
constexpr float kLaneHalf = 84;
constexpr float kShowAbove = 2680;   // obstacles get sprites below this (board layer y + y0)
constexpr float kHideBelow = -100;   // and lose them once their top is below this
constexpr float kTestBelow = 1300;   // collision tests stop at the first obstacle above this
constexpr int kBestGone = 32767;
constexpr float kDemoStartDelay = 0.7f;
constexpr float kDemoFade = 0.7f;
constexpr int kBurstTag = 0x70B1;
constexpr int kStarTag = 0x70B2;
constexpr int kSpareSprites = 64;
constexpr float kDecoLength = 1270;              // one decoration sprite
constexpr float kLanePeriod = 3 * kDecoLength;   // a lane column of three
constexpr float kSidePeriod = 4 * kDecoLength;   // a side strip of four

// A layer of the canvas size whose own coordinates are its parent's: anchored at its middle,
// placed at the canvas centre.
engine::Layer* canvas_layer() {
    engine::Layer* layer = engine::Layer::create();
    layer->setContentSize(engine::Size(parkourbase::kWidth, parkourbase::kHeight));
    setAp_mm(layer);
    layer->setPosition(parkourbase::kWidth / 2, parkourbase::kHeight / 2);
    return layer;
}

// Speed (board units per second) a run aims at after `metres`.
float target_speed(int metres) {
    if (metres < 300) return 300;
    if (metres < 650) return 400;
    if (metres < 1050) return 500;
    if (metres < 1500) return 600;
    if (metres < 2000) return 700;
    if (metres < 2600) return 800;
    if (metres < 3300) return 900;
    if (metres < 4100) return 1000;
    return 1000 + 100 * static_cast<float>((metres - 4000) / 1000);
}

void scale_to(engine::Node* node, float width, float height) {
    const engine::Size& s = node->getContentSize();
    node->setScale(s.width > 0 ? width / s.width : 1, s.height > 0 ? height / s.height : 1);
}

}  // namespace

parkourbase* parkourbase::create(bool demo_) {
    auto* layer = new parkourbase(demo_);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

parkourbase::parkourbase(bool demo_) { demo = demo_; }

parkourbase::~parkourbase() = default;

ZebScene* parkourbase::getZebScene() const { return dynamic_cast<ZebScene*>(getScene()); }

engine::Node* parkourbase::overlay() const { return _top ? _top->getChildByTag(kOverlayTag) : nullptr; }

bool parkourbase::init() {
    if (!engine::Layer::init()) return false;
    page_gm = gm_parkour;
    setContentSize(engine::Size(kWidth, kHeight));
    setAp_mm(this);
    setScale(zeb_vsWidth() / kWidth, zeb_vsHeight() / kHeight);
    for (int i = 0; i < 4; ++i) {
        lane_x[i] = parkour_chess::__xarr[i];
        lane_lo[i] = lane_x[i] - kLaneHalf;
        lane_hi[i] = lane_x[i] + kLaneHalf;
        lane_target[i] = Vec2(lane_x[i], kRunnerY);
    }
    lane = h_rand_0_1() > 0.5f ? 1 : 2;
    build_layers();
    if (!demo) {
        hSNode::PlayBack("music/parkour_bg.mp3");
        build_buttons();
        build_overlay();
    }
    build_labels();
    speed = speed_from = speed_target = 300;
    move_time = 48 / speed;
    build_decorations();
    build_runner();
    _moves[0] = parkour_lane_move::create(this);
    _moves[1] = parkour_lane_move::create(this);
    // Obstacle sprites for the part of the board near the screen (a lane shows at most a dozen
    // obstacles at once), made once; later obstacles take them over as earlier ones leave. Each
    // lane layer holds its share once, so its list of children has room for them from the start.
    _spareSprites.reserve(kSpareSprites);
    for (int i = 0; i < kSpareSprites; ++i) {
        _spareSprites.emplace_back(ZebSprite::create("p3-09.png"));
        _laneLayer[i % 4]->addChild(_spareSprites.back().as<engine::Node>());
    }
    for (auto& spare : _spareSprites) spare.as<engine::Node>()->removeFromParentAndCleanup(true);

    distance = 0;
    u_cdata();
    u_gshow();
    u_point(0);

    scheduleUpdate();
    if (!demo) {
        setTouchMode(TouchMode::OneByOne);
        setTouchEnabled(true);
    }

    // The touch ring shows at scale 1 on screen whatever the canvas stretch.
    _ring = circle_action_node();
    _top->addChild(_ring, _runner->getLocalZOrder() + 1);
    __reset_scale_from_wrold(_ring, 1, 1);
    _ring->setVisible(false);
    freeze_ring(true);  // frozen while no finger is down
    return true;
}

void parkourbase::onEnter() {
    engine::Layer::onEnter();
    // Entering the stage starts every node's actions; the ring stays frozen until a finger is down.
    if (_ring && !finger_down) freeze_ring(true);
}

void parkourbase::build_layers() {
    _background = canvas_layer();
    addChild(_background, -10);
    _board = canvas_layer();
    addChild(_board, -9);
    for (int i = 0; i < 4; ++i) {
        _laneDeco[i] = canvas_layer();
        _background->addChild(_laneDeco[i]);
        _laneLayer[i] = canvas_layer();
        _board->addChild(_laneLayer[i]);
    }
    _top = canvas_layer();
    addChild(_top, 8);
    if (demo) {
        // The demo window fades its demo in and out as a whole.
        setCascadeOpacityEnabled(true);
        for (engine::Node* n : {_background, _board, _top}) n->setCascadeOpacityEnabled(true);
        for (int i = 0; i < 4; ++i) {
            _laneDeco[i]->setCascadeOpacityEnabled(true);
            _laneLayer[i]->setCascadeOpacityEnabled(true);
        }
    }
}

// The back button of `game`: on the board, and again on the start overlay.
static ZebMenu* back_button(const parkourbase* game) {
    ZebMenu* back = ZebMenu::createWithImage("p3-01.png1");
    back->setPosition(0.15f * parkourbase::kWidth, 0.94f * parkourbase::kHeight);
    back->setScaleX(0.66f * parkourbase::kHeight / parkourbase::kWidth);
    back->setMenuCallback([game](ZebMenu*) {
        if (hSNode::lock(true)) game->game_over.back();
    });
    return back;
}

void parkourbase::build_buttons() { _top->addChild(back_button(this), kBackZ, kBackTag); }

void parkourbase::build_overlay() {
    engine::Layer* overlay = engine::Layer::create();
    overlay->setContentSize(engine::Size(kWidth, kHeight));
    _top->addChild(overlay, kOverlayZ, kOverlayTag);

    auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 196));
    shade->setContentSize(engine::Size(kWidth, kHeight));
    shade->setPosition(0, 0);
    overlay->addChild(shade, kShadeZ);

    ZebMenu* back = back_button(this);
    overlay->addChild(back, kBackZ, kBackTag);

    ZebMenu* start = ZebMenu::createWithImage("p9-15.png1");
    const float startH = start->getContentSize().height;
    start->setPosition(kWidth / 2, 0.55f * startH + 5);
    start->setMenuCallback([this](ZebMenu*) {
        if (hSNode::lock(false)) start_run();
    });
    overlay->addChild(start, kStartZ, kStartTag);

    char name[16];
    std::snprintf(name, sizeof name, "p9-%02d.png1", 13);
    ZebSprite* help = ZebSprite::create(name);
    help->setIgnoreAnchorPointForPosition(false);
    help->setAnchorPoint(Vec2(0.5f, 1));
    const float backBottom = back->getPositionY() - back->getContentSize().height / 2;
    help->setPosition(kWidth / 2, backBottom - 65);
    overlay->addChild(help, 10);

    // The player's best stands under the card, the runner's demo under both.
    const float cardBottom = help->getPositionY() - help->getContentSize().height;
    const float best = start_best_line(overlay, gm_parkour, kWidth / 2, cardBottom - 14);
    const float top = cardBottom - 20 - (best > 0 ? best + 14 : 0);
    const float bottom = start->getPositionY() + startH / 2 + 20;
    const float h = top - bottom;
    if (h > 0) {
        const float w = 0.6f * h * (getScaleX() / getScaleY());
        create_auto_mover(overlay, engine::Size(w, h), Vec2(kWidth / 2, (top + bottom) / 2));
    }
}

void parkourbase::start_run() {
    if (running || over) return;
    hSNode::_playmusic("game_begin.wav");
    running = true;
    hSNode::getInstance()->remover_node(overlay());
}

void parkourbase::build_labels() {
    _distanceLabel = ZebLabel::createWithBMFont("fonts/e-64.fnt", "0 m");
    _distanceLabel->setColor(engine::Color3B(0, 255, 0));
    setAp_rm(_distanceLabel);
    const float h = _distanceLabel->getContentSize().height;
    _distanceLabel->setPosition(kWidth - 64, kHeight - h);
    _top->addChild(_distanceLabel, 1, kDistanceTag);

    const saveXdata* table = PageData::getInstance()->getSavePdata(gm_parkour);
    best = table ? table[0].value : 0;
    std::snprintf(_text, sizeof _text, "%d m", best);
    _bestLabel = ZebLabel::createWithBMFont("fonts/e-64.fnt", _text);
    _bestLabel->setScale(0.75f);
    _bestLabel->setColor(engine::Color3B(255, 55, 64));
    setAp_rm(_bestLabel);
    _bestLabel->setPosition(_distanceLabel->getPosition() - Vec2(0, h + 5));
    _top->addChild(_bestLabel, 1);
    auto* bar = engine::LayerColor::create(engine::Color4B(255, 0, 0, 255));
    bar->setContentSize(engine::Size(48, 8));
    bar->setPosition(_bestLabel->getPosition() + Vec2(24, -_bestLabel->getContentSize().height * 0.75f / 2));
    _top->addChild(bar, 2);
    _bestBar = bar;
    _bestLabel->setUserData(bar);
    if (best <= 0 || demo) {
        _bestLabel->setVisible(false);
        _bestBar->setVisible(false);
    }
}

void parkourbase::build_decorations() {
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) {
            ZebSprite* s = ZebSprite::create("p6-02.png1");
            const float w = s->getContentSize().width;
            s->setScale(w > 0 ? parkour_chess::__darr[i] / w : 1);
            s->setBlendFunc(blendfunc_one_one);
            _laneDeco[i]->addChild(s);
            _laneDecoSprite[i][k] = s;
        }
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 4; ++k) {
            ZebSprite* s = ZebSprite::create("p6-01.png");
            const float w = s->getContentSize().width;
            const float scale = w > 0 ? parkour_chess::__darr[4 + side] / w : 1;
            s->setScale(side == 1 ? -scale : scale, scale);
            s->setBlendFunc(blendfunc_one_one);
            _background->addChild(s);
            _sideSprite[side][k] = s;
        }
    place_decorations();
}

// Each lane column and side strip starts at its own random offset.
void parkourbase::place_decorations() {
    for (int i = 0; i < 4; ++i) {
        const float offset = 160 + 320 * h_rand_0_1();
        for (int k = 0; k < 3; ++k)
            _laneDecoSprite[i][k]->setPosition(lane_x[i], kDecoLength * static_cast<float>(k) + offset);
    }
    for (int side = 0; side < 2; ++side) {
        const float offset = 160 + 320 * h_rand_0_1();
        for (int k = 0; k < 4; ++k)
            _sideSprite[side][k]->setPosition(parkour_chess::__xarr[4 + side], kDecoLength * static_cast<float>(k) + offset);
    }
}

void parkourbase::build_runner() {
    _runner = ZebSprite::create("p3-03.png");
    // An idle action keeps the runner's place in the action manager, so that starting a lane
    // change finds it there and allocates nothing.
    _runner->runAction(engine::RepeatForever::create(engine::DelayTime::create(3600)));
    scale_to(_runner, kRunnerW, kRunnerH);
    _runner->setPosition(lane_target[lane]);
    _top->addChild(_runner, 5);
    ZebSprite* indicator = ZebSprite::create("p3-02.png");
    const engine::Size& rs = _runner->getContentSize();
    indicator->setPosition(rs.width / 2, rs.height / 2);
    indicator->setOpacity(64);
    indicator->setScale(0.85f);
    indicator->setVisible(false);
    _runner->addChild(indicator, 1);
    _indicator = indicator;
}

void parkourbase::u_cdata() {
    // The sprites of the obstacles that go serve the next run's obstacles.
    for (const parkour_chess& o : _obstacles)
        if (o.sprite) {
            o.setParent(nullptr);
            _spareSprites.push_back(o.take_sprite());
        }
    _obstacles.clear();
    _generator.makeGameData(_obstacles);
}

// ---------------------------------------------------------------------------------------------
// Per frame

void parkourbase::update(float dt) {
    if (demo) step_demo(dt);
    if (running && !over) {
        time += dt;
        step_speed(dt);
        move_time = 48 / speed;
        u_point(dt);
        uimpact();
    }
    const std::uint32_t frame = hTimer::getInstance()->_frames;
    if (frame % 4 == 1) u_gshow();
    else if (frame % 4 == 3) u_ghide();
}

void parkourbase::step_speed(float dt) {
    if (metres < 300) {
        speed = speed_from = speed_target = 300;
    } else {
        speed_target = target_speed(metres);
    }
    if (std::fabs(speed_target - speed_from) < 0.002f) {
        speed_changing = false;
        return;
    }
    if (!speed_changing) {
        speed_changing = true;
        speed_change_time = 0;
        if (!demo) hSNode::_playmusic("cp_acc.wav");
        show_speed_sign();
        return;
    }
    // Brake to about a third for 0.4 s, then ease up to the new speed by 1.33 s.
    speed_change_time += dt;
    const float f = 1.5f * speed_change_time;
    if (f < 0.6f) {
        speed = speed_from * (1 - 1.1f * f);
    } else if (f < 2) {
        const float rise = speed_target - speed_from;
        if (rise > 98 && rise < 102) speed_from = speed;
        const double k = 1 - std::cos((f - 0.6) / 2.8 * std::numbers::pi);
        speed = static_cast<float>(speed_from * (1 - k) + speed_target * k);
    } else {
        speed = speed_from = speed_target;
        speed_changing = false;
    }
}

void parkourbase::show_speed_sign() {
    if (!_speedSign) {
        _speedSign = ZebSprite::create("p8-10-01.png");
        addChild(_speedSign, _top->getLocalZOrder() - 1, kSpeedSignTag);
    }
    engine::Node* sign = _speedSign;
    sign->stopAllActions();
    sign->setPosition(kWidth / 2, 512);
    sign->setOpacity(0);
    sign->setScale(0.3f);
    sign->setVisible(true);
    // The sign keeps its rise and fade and runs them again at every change of speed.
    if (!sign->getUserObject())
        sign->setUserObject(engine::Spawn::create(
            {engine::ScaleTo::create(0.3f, 1),
             engine::Sequence::create({engine::FadeIn::create(0.45f), engine::FadeOut::create(1.05f), engine::Hide::create()}),
             engine::Sequence::create({engine::DelayTime::create(0.45f), engine::MoveTo::create(1.05f, Vec2(kWidth / 2, 768))})}));
    rerunAction(sign, static_cast<engine::Action*>(sign->getUserObject()));
}

void parkourbase::u_point(float dt) {
    if (!running) return;
    const float y = _background->getPositionY() - dt * speed;
    distance += dt * speed;
    const int now = static_cast<int>(distance / kUnitsPerMetre);
    if (now != metres || dt == 0) {
        metres = now;
        std::snprintf(_text, sizeof _text, "%d m", metres);
        _distanceLabel->setString(_text);
    }
    if (!demo && best > 0 && best < kBestGone && metres >= best) best_passed();
    if (metres > kFinishMetres && !over) finish();

    _background->setPosition(kWidth / 2, y);
    _board->setPosition(kWidth / 2, y);

    // Decorations that left the screen below go back up by their column's length: three
    // sprites of 1270 in a lane, four in a side strip (so that a side strip never shows two
    // sprites, additively brighter, in one place).
    auto wrap = [](engine::Node* s, float period) {
        if (s->convertToWorldSpace(Vec2(kWidth, kHeight)).y < -10) s->setPositionY(s->getPositionY() + period);
    };
    for (auto& column : _laneDecoSprite)
        for (engine::Node* s : column) wrap(s, kLanePeriod);
    for (auto& column : _sideSprite)
        for (engine::Node* s : column) wrap(s, kSidePeriod);

    if (metres > 3000) {
        sway = (sway + 1) % 1024;
        const double p = sway / 1024.0;
        const int amplitude = (metres - 3000) / 200;
        for (int i = 0; i < 4; ++i) {
            const float dy = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * (p + i / 4.0)));
            _laneLayer[i]->setPositionY(kHeight / 2 + dy);
            _laneDeco[i]->setPositionY(kHeight / 2 + dy);
        }
    }
}

void parkourbase::best_passed() {
    best = kBestGone;
    __change_anchor_point(_bestLabel, 0.5f, 0.5f);
    auto pulse = [](float scale, std::uint8_t opacity) {
        return engine::Spawn::create({engine::ScaleTo::create(0.17f, scale), engine::FadeTo::create(0.17f, opacity)});
    };
    _bestLabel->runAction(engine::Sequence::create({pulse(1.7f, 127), pulse(1, 255), pulse(1.7f, 127), pulse(1, 196),
                                                    engine::MoveBy::create(0.5f, Vec2(0, -kHeight)),
                                                    engine::Hide::create()}));
    _bestBar->runAction(engine::Sequence::create(
        {engine::FadeTo::create(0.17f, 127), engine::FadeTo::create(0.17f, 255), engine::FadeTo::create(0.17f, 127),
         engine::FadeTo::create(0.17f, 196), engine::MoveBy::create(0.5f, Vec2(0, -kHeight)), engine::Hide::create()}));
}

// The run's end (a crash, the finish, a demo past its distance): the loop freezes, the finger
// lets go and a lane change in progress stops where it is.
void parkourbase::stop_run() {
    over = true;
    finger_down = false;
    _runner->stopActionByTag(kMoveTag);
    _moving = false;
}

// The blink of the obstacle the last crash hit, ended with the obstacle fully shown again.
void parkourbase::stop_blink() {
    if (!_blinking) return;
    _blinking->stopAction(_blink.as<engine::Action>());
    _blinking->setOpacity(255);
    _blinking = nullptr;
}

void parkourbase::finish() {
    engine::Sprite* star = keptEffect(_top, kStarTag, 999, "p5-02.png1", [](engine::Node*) -> engine::Action* {
        return engine::Sequence::create(
            {engine::Spawn::create({engine::Sequence::create({engine::ScaleTo::create(0.5f, 1), engine::FadeOut::create(0.4f)}),
                                    engine::MoveBy::create(1, Vec2(0, 300))}),
             engine::Hide::create()});
    });
    star->setPosition(_runner->getPosition());
    star->setScale(0.3f);
    star->setOpacity(255);
    playKeptEffect(star);
    stop_run();
    u_gover();
}

void parkourbase::u_gshow() {
    const float B = _board->getPositionY();
    for (const parkour_chess& o : _obstacles) {
        if (!(B + o.y0 < kShowAbove)) break;
        if (!o.sprite && !_spareSprites.empty()) {
            o.give_sprite(std::move(_spareSprites.back()));
            _spareSprites.pop_back();
        }
        o.setParent(_laneLayer[((o.lane % 4) + 4) % 4]);
    }
}

void parkourbase::u_ghide() {
    const float B = _board->getPositionY();
    while (!_obstacles.empty()) {
        auto it = _obstacles.begin();
        if (!(B + it->y1 < kHideBelow)) break;
        if (it->sprite) {
            it->setParent(nullptr);
            _spareSprites.push_back(it->take_sprite());
        }
        _obstacles.erase(it);
    }
}

bool parkourbase::uimpact() {
    if (over) return false;
    const float B = _board->getPositionY();
    for (const parkour_chess& o : _obstacles) {
        if (!(B + o.y0 < kTestBelow)) break;
        engine::Node* s = o.sprite_node();
        if (!s || !s->getParent()) continue;
        if (o.impact(_runner)) {
            crash(o);
            return true;
        }
    }
    return false;
}

void parkourbase::crash(const parkour_chess& hit) {
    if (!demo) hSNode::_playmusic("cpimpact.wav");
    engine::Sprite* burst = keptEffect(_top, kBurstTag, 999, "p5-01.png1", [](engine::Node*) -> engine::Action* {
        return engine::Sequence::create(
            {engine::Spawn::create({engine::Sequence::create({engine::FadeIn::create(0.3f), engine::FadeOut::create(0.65f)}),
                                    engine::ScaleTo::create(1, 1.2f), engine::MoveBy::create(1, Vec2(0, 300))}),
             engine::Hide::create()});
    });
    burst->setPosition(_runner->getPosition());
    burst->setScale(0.3f);
    burst->setOpacity(0);
    playKeptEffect(burst);
    stop_run();
    if (engine::Node* s = hit.sprite_node()) {
        if (!_blink)
            _blink = engine::Repeat::create(
                engine::Sequence::create({engine::FadeOut::create(0.2f), engine::FadeIn::create(0.1f)}), 4);
        if (_blinking != s) stop_blink();
        rerunAction(s, _blink.as<engine::Action>());
        _blinking = s;
    }
    u_gover();
}

void parkourbase::u_gover() {
    if (demo) return;
    engine::logLine("parkour: the run ended at %d m after %.1f s (%s)", metres, static_cast<double>(time),
                    metres > kFinishMetres ? "finish" : "crash");
    engine::Layer* holder = engine::Layer::create();
    holder->setContentSize(zeb_vsSize());
    setAp_mm(holder);
    holder->setScale(kWidth / zeb_vsWidth(), kHeight / zeb_vsHeight());
    holder->setPosition(kWidth / 2, kHeight * 1.5f);
    addChild(holder, 999);
    holder->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.7f), engine::MoveTo::create(0.3f, Vec2(kWidth / 2, kHeight / 2))}));
    _overLayer = holder;
    saveXdata result{};
    result.time = time;
    result.value = metres;
    const game_entry entry = game_over.enter(gm_parkour, result, 0);
    moverbase::_overLayer(gm_parkour, result, holder, 0, entry, game_over);
}

// ---------------------------------------------------------------------------------------------
// Steering

Vec2 parkourbase::in_layer(const Vec2& world) const { return convertToNodeSpace(world); }

void parkourbase::freeze_ring(bool frozen) { frozen ? _ring->pause() : _ring->resume(); }

void parkourbase::place_ring(const Vec2& world) { _ring->setPosition(_top->convertToNodeSpace(world)); }

bool parkourbase::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!running || over) return false;
    if (!demo) hSNode::_playmusic("cp_begin.wav");
    finger_down = true;
    touch_point = touch->getLocation();
    place_ring(touch_point);
    _ring->setVisible(true);
    freeze_ring(false);
    u_cused();
    return true;
}

void parkourbase::onTouchMoved(engine::Touch* touch, engine::Event*) {
    touch_point = touch->getLocation();
    place_ring(touch_point);
    if (finger_down) u_cused();
    if (!can_steer) return;
    const float x = in_layer(touch_point).x;
    if (x < lane_lo[lane] - 5) uaction(true);
    else if (x > lane_hi[lane] + 5) uaction(false);
}

void parkourbase::onTouchEnded(engine::Touch*, engine::Event*) {
    _ring->setVisible(false);
    freeze_ring(true);
    finger_down = false;
    _indicator->setVisible(false);
}

void parkourbase::onTouchCancelled(engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); }

void parkourbase::u_cused() {
    if (!finger_down || _moving) {
        can_steer = false;
        return;
    }
    if (!can_steer && in_layer(touch_point).y < 256) {
        can_steer = true;
        drag_start = touch_point;
        runner_start = _runner->getPosition();
        _indicator->setVisible(true);
    }
}

void parkourbase::uaction(bool left) {
    if (!can_steer) return;
    if (!demo) hSNode::_playmusic("cp_action.wav");
    const bool can_move = left ? lane > 0 : lane < 3;
    if (can_move && !over) {
        lane += left ? -1 : 1;
        auto* move = _moves[_nextMove].as<parkour_lane_move>();
        _nextMove ^= 1;
        _runner->stopActionByTag(kMoveTag);
        move->prepare(move_time, lane_target[lane], left);
        move->setTag(kMoveTag);
        _runner->runAction(move);
        move_action = move;
        _moving = true;
    }
    _indicator->setVisible(false);
    can_steer = false;
}

void parkourbase::after_move(bool left) {
    _moving = false;
    if (over) return;
    if (_pendingKey != 0) {
        const bool key_left = _pendingKey < 0;
        _pendingKey = 0;
        can_steer = true;
        uaction(key_left);
        return;
    }
    if (!finger_down) return;
    const float x = in_layer(touch_point).x;
    if (left && x < lane_lo[lane] - 5) {
        can_steer = true;
        uaction(true);
    } else if (!left && x > lane_hi[lane] + 5) {
        can_steer = true;
        uaction(false);
    }
}

void parkourbase::steer_key(bool left) {
    if (!running || over) return;
    if (_moving) {
        _pendingKey = left ? -1 : 1;
        return;
    }
    can_steer = true;
    uaction(left);
}

// ---------------------------------------------------------------------------------------------
// Demo steering

namespace {

// A short look ahead over the shown obstacles: whether a runner in `lane` now can get `cells`
// steps of 2 units further, changing lanes (48 units each) as it needs. `hit[l][i]` marks the
// steps at which the runner's box would touch an obstacle of lane l.
constexpr int kAheadStep = 2;
constexpr int kAheadCells = 1000;  // 2000 units: about the height of the shown part
constexpr int kMoveCells = 48 / kAheadStep;   // a lane change
constexpr int kLeaveCells = 45 / kAheadStep;  // the old lane is touched this long
constexpr int kEnterCells = 8 / kAheadStep;   // the new lane from here on

// Per lane, how many of the steps before each one the runner's box would touch an obstacle.
// `delay` steps pass between deciding on a lane change and the runner setting off (a finger
// needs a frame or two to get there), so the look ahead plans with some room to spare.
struct Ahead {
    std::array<std::array<int, kAheadCells + 2>, 4> before{};
    int delay = 0;

    bool clear(int lane, int from, int to) const {
        from = std::max(from, 0);
        to = std::min(to, kAheadCells);
        return from > to || before[lane][to + 1] == before[lane][from];
    }
    // Whether a runner standing in `lane` at step `from` can stay clear to the last step,
    // changing lanes as it needs.
    bool through(int lane, int from) const {
        std::array<std::array<bool, 4>, kAheadCells + 1> at{};
        if (!clear(lane, from, from)) return false;
        at[from][lane] = true;
        for (int i = from; i < kAheadCells; ++i)
            for (int l = 0; l < 4; ++l) {
                if (!at[i][l]) continue;
                if (clear(l, i + 1, i + 1)) at[i + 1][l] = true;
                for (int to : {l - 1, l + 1})
                    if (to >= 0 && to <= 3 && moves(l, to, i)) at[std::min(i + delay + kMoveCells, kAheadCells)][to] = true;
            }
        for (int l = 0; l < 4; ++l)
            if (at[kAheadCells][l]) return true;
        return false;
    }
    // Whether a lane change from `lane` to `to` decided at step i stays clear of both lanes.
    bool moves(int lane, int to, int i) const {
        return clear(lane, i, i + delay + kLeaveCells) && clear(to, i + delay + kEnterCells, i + delay + kMoveCells);
    }
    // Whether changing from `lane` to `to` now keeps a way clear.
    bool through_after_move(int lane, int to) const {
        return moves(lane, to, 0) && through(to, std::min(delay + kMoveCells, kAheadCells));
    }
};

}  // namespace

int parkourbase::steer_choice(const engine::Rect& window) const {
    // Distance (layer units above the window's bottom) to the nearest shown obstacle of each lane
    // within 0.9 of the window's height; a lane without one counts as free for the whole window.
    const float H = convertToNodeSpace(Vec2(0, window.origin.y + window.size.height)).y -
                    convertToNodeSpace(Vec2(0, window.origin.y)).y;
    const float bottom = convertToNodeSpace(Vec2(0, window.origin.y)).y;
    float nearest[4] = {H, H, H, H};
    const float runnerBottom = kRunnerY - kRunnerH / 2;
    std::array<std::array<bool, kAheadCells + 1>, 4> hit{};
    for (const parkour_chess& o : _obstacles) {
        engine::Node* s = o.sprite_node();
        if (!s || !s->getParent()) continue;
        const engine::Size& cs = s->getContentSize();
        const float lo = convertToNodeSpace(s->convertToWorldSpace(Vec2(0, 0))).y;
        const float hi = convertToNodeSpace(s->convertToWorldSpace(Vec2(cs.width, cs.height))).y;
        const int l = ((o.lane % 4) + 4) % 4;
        // Steps ahead at which the runner's box touches it (its lower 10 % forgiven).
        const float inner = lo + 0.1f * (hi - lo);
        const int first = static_cast<int>(std::floor((inner - (kRunnerY + kRunnerH / 2)) / kAheadStep));
        const int last = static_cast<int>(std::ceil((hi - runnerBottom) / kAheadStep));
        for (int i = std::max(first, 0); i < std::min(last, kAheadCells + 1); ++i) hit[l][i] = true;
        if (hi < runnerBottom) continue;  // behind the runner already
        const float from = lo - bottom;
        if (from > 0.9f * H) continue;
        nearest[l] = std::min(nearest[l], std::max(from, 0.0f));
    }
    Ahead ahead;
    // Two frames of running at the current speed.
    ahead.delay = static_cast<int>(std::ceil(2 * speed / 60 / kAheadStep));
    for (int l = 0; l < 4; ++l)
        for (int i = 0; i <= kAheadCells; ++i) ahead.before[l][i + 1] = ahead.before[l][i] + (hit[l][i] ? 1 : 0);

    // The trigger: the nearest obstacle of the lane within 0.390625 of the window; or, looking
    // further, a lane from which the shown obstacles cannot be passed any more.
    // Staying is fine while deciding a frame later still leaves a way through.
    const int frame_cells = static_cast<int>(std::ceil(speed / 60 / kAheadStep));
    const bool stay_ok = ahead.clear(lane, 0, frame_cells) && ahead.through(lane, frame_cells);
    if (nearest[lane] >= 0.390625f * H && stay_ok) return lane;
    // A neighbour not blocked close ahead (within 0.234375 of the window) from which a way stays
    // clear, the one with more room first; else, when the way on starts by staying, stay; else
    // the neighbour with more room than this lane.
    int through = -1;
    for (int to : {lane - 1, lane + 1}) {
        if (to < 0 || to > 3 || nearest[to] < 0.234375f * H) continue;
        if (ahead.through_after_move(lane, to) && (through < 0 || nearest[to] > nearest[through])) through = to;
    }
    if (through >= 0) return through;
    if (stay_ok) return lane;
    int choice = lane;
    for (int to : {lane - 1, lane + 1}) {
        if (to < 0 || to > 3 || nearest[to] < 0.234375f * H) continue;
        if (nearest[to] > nearest[choice]) choice = to;
    }
    return choice;
}

void parkourbase::auto_mover(float) {
    if (!running || over || _moving) return;
    engine::Rect window(0, 0, 0, 0);
    engine::Node* view = getParent();
    while (view && !dynamic_cast<ZebScrollView*>(view)) view = view->getParent();
    if (auto* scroll = dynamic_cast<ZebScrollView*>(view)) window = scroll->getViewRect();
    else window = engine::Rect(convertToWorldSpace(Vec2(0, 0)), engine::Size(kWidth * getScaleX(), kHeight * getScaleY()));
    const int to = steer_choice(window);
    if (to == lane) return;
    // Steer as a finger would: a touch at the runner, dragged to the chosen lane.
    finger_down = true;
    touch_point = convertToWorldSpace(lane_target[lane]);
    u_cused();
    touch_point = convertToWorldSpace(lane_target[to]);
    const float x = lane_target[to].x;
    if (x < lane_lo[lane] - 5) uaction(true);
    else if (x > lane_hi[lane] + 5) uaction(false);
    finger_down = false;
}

void parkourbase::skip_to(float units) {
    distance = units;
    metres = static_cast<int>(distance / kUnitsPerMetre);
    speed = speed_from = speed_target = target_speed(metres);
    speed_changing = false;
    move_time = 48 / speed;
    const float y = kHeight / 2 - distance;
    _background->setPosition(kWidth / 2, y);
    _board->setPosition(kWidth / 2, y);
    auto lift = [units](engine::Node* s, float period) {
        const float cycles = std::floor((units - s->getPositionY()) / period);
        if (cycles > 0) s->setPositionY(s->getPositionY() + period * cycles);
    };
    for (auto& column : _laneDecoSprite)
        for (engine::Node* s : column) lift(s, kLanePeriod);
    for (auto& column : _sideSprite)
        for (engine::Node* s : column) lift(s, kSidePeriod);
    u_ghide();
    u_gshow();
    std::snprintf(_text, sizeof _text, "%d m", metres);
    _distanceLabel->setString(_text);
}

// ---------------------------------------------------------------------------------------------
// The start screen's demo window

namespace {

float g_demoTarget = -1;  // metres a demo runs before it restarts, drawn once per run of the program

parkourbase* make_demo(ZebScrollView* window) {
    parkourbase* demo = parkourbase::create(true);
    if (!demo) return nullptr;
    const engine::Size& size = window->getContentSize();
    demo->setScale(size.width / parkourbase::kWidth, size.height / parkourbase::kHeight);
    demo->setPosition(size.width / 2, size.height / 2);
    demo->set_demo_target(g_demoTarget);
    window->addChild(demo, 1);
    demo->schedule([demo](float dt) { demo->auto_mover(dt); }, "auto_mover");
    return demo;
}

}  // namespace

void parkourbase::step_demo(float dt) {
    _demoClock += dt;
    const float faded = std::min(1.0f, _demoClock / kDemoFade);
    switch (_demoPhase) {
    case DemoPhase::starting:
        if (_demoClock >= kDemoStartDelay) {
            running = true;
            _demoPhase = DemoPhase::running;
        }
        break;
    case DemoPhase::running:
        if (_demoTarget >= 0 && (over || static_cast<float>(metres) > _demoTarget)) {
            // The run stands still while it fades out (the crash's effects play on).
            stop_run();
            _demoPhase = DemoPhase::fading_out;
            _demoClock = 0;
        }
        break;
    case DemoPhase::fading_out:
        setOpacity(static_cast<std::uint8_t>(255 * (1 - faded)));
        if (faded >= 1) restart_demo();
        break;
    case DemoPhase::fading_in:
        setOpacity(static_cast<std::uint8_t>(255 * faded));
        if (_demoClock >= kDemoStartDelay && faded >= 1) {
            running = true;
            _demoPhase = DemoPhase::running;
        }
        break;
    }
}

void parkourbase::restart_demo() {
    running = false;
    over = false;
    finger_down = false;
    can_steer = false;
    _runner->stopActionByTag(kMoveTag);
    _moving = false;
    _pendingKey = 0;
    _indicator->setVisible(false);
    lane = h_rand_0_1() > 0.5f ? 1 : 2;
    _runner->setPosition(lane_target[lane]);
    distance = 0;
    metres = 0;
    time = 0;
    sway = 0;
    speed = speed_from = speed_target = 300;
    speed_changing = false;
    speed_change_time = 0;
    move_time = 48 / speed;
    for (engine::Node* layer : {_background, _board}) layer->setPosition(kWidth / 2, kHeight / 2);
    for (int i = 0; i < 4; ++i) {
        _laneLayer[i]->setPositionY(kHeight / 2);
        _laneDeco[i]->setPositionY(kHeight / 2);
    }
    place_decorations();
    if (_speedSign) {
        _speedSign->stopAllActions();
        _speedSign->setVisible(false);
    }
    for (int tag : {kBurstTag, kStarTag})
        if (engine::Node* effect = _top->getChildByTag(tag)) {
            effect->stopAllActions();
            effect->setVisible(false);
        }
    stop_blink();
    u_cdata();
    u_gshow();
    std::snprintf(_text, sizeof _text, "%d m", metres);
    _distanceLabel->setString(_text);
    setOpacity(0);
    _demoPhase = DemoPhase::fading_in;
    _demoClock = 0;
}

engine::Node* parkourbase::create_auto_mover(engine::Node* layer, const engine::Size& size, const Vec2& centre) {
    auto* window = dynamic_cast<ZebScrollView*>(layer);
    if (!window) {
        window = ZebScrollView::create(size);
        if (!window) return nullptr;
        window->setPosition(centre.x - size.width / 2, centre.y - size.height / 2);
        layer->addChild(window, 101);
    }
    window->setTouchEnabled(false);
    if (g_demoTarget < 0) g_demoTarget = 200 + 200 * h_rand_0_1();
    make_demo(window);
    return window;
}
