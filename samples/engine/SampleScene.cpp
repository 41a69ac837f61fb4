/*
 * Draws and writes its own pictures, bitmap font, particle settings and touch note, then builds a
 * demonstration scene from those files. SampleScene::create has prepareAssets write everything
 * below the writable path first, because the sheet, labels, particles and effect are then loaded
 * by file name from the directory it returns. run shows the first scene; after that the scene's
 * button calls showNextTransition, which creates a further scene and replaces the running one
 * through a transition. The counter transitionsShown is the one piece of state that outlives a
 * scene: it picks the transition and supplies the text of the next button.
 */
#include "samples/engine/SampleScene.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/runtime/Touch.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/PageTurnTransition.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/SlideInTransition.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// A w x h picture of four bytes per pixel in the order r, g, b, a, stored row after row without
// padding. It starts all zero, thus fully transparent, so the drawing code sets just the pixels a
// shape covers.
struct Canvas {
    int w, h;
    std::vector<std::uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(std::size_t(width) * std::size_t(height) * 4, 0) {}
    void set(int x, int y, Color4B c) {
        // Points outside the picture are dropped. Without this a negative x would land in the row
        // above, or before the buffer.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    void fill(int x0, int y0, int x1, int y1, Color4B c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, c);
    }
    bool save(const std::string& path) const {
        RefPtr<Image> image(Image::create());
        // The byte count goes along with the size, and saving is tried only once the image has
        // accepted the pixels.
        return image->initWithRawData(px.data(), px.size(), w, h) && image->saveToFile(path);
    }
};

// Also writes the WAV data, hence binary mode: a translated line end would change the length and
// shift the samples. A file that cannot be opened gives false.
bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

/// A sheet of four pictures: a rounded tile (trimmed from 100 x 100), a star, a ring and the
/// two frames of a blinking eye, each drawn in its own colour.
bool writeSheet(const std::string& dir) {
    Canvas c(256, 128);
    // Tile: 80 x 80 of a 100 x 100 picture, at (0, 0).
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            // dx and dy measure how far the pixel lies inside a 10-pixel corner zone, and are 0
            // elsewhere. Pixel (3, 3) has 7 and 7, 98 in squares, and is drawn; (2, 2) has 8 and
            // 8, 128, and stays clear, which rounds the corner. The top six rows are white as a
            // highlight.
            int dx = std::max({0, 10 - x, x - 69}), dy = std::max({0, 10 - y, y - 69});
            if (dx * dx + dy * dy <= 100) c.set(x, y, y < 6 ? Color4B{255, 255, 255, 255} : Color4B{230, 230, 240, 255});
        }
    // Star at (84, 0), 64 x 64.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Subtracting 31.5 puts the centre between the middle pixels of the 64 x 64 square, so
            // the shape is centred and no pixel has radius 0.
            float fx = x - 31.5f, fy = y - 31.5f;
            float r = std::sqrt(fx * fx + fy * fy), a = std::atan2(fy, fx);
            // The limit swings between 14 and 30. |cos(2.5a)| peaks every 72 degrees, which makes
            // five points, and the cube narrows them. The largest radius, 30, still fits the
            // 64-pixel square.
            if (r < 14 + 16 * std::pow(std::fabs(std::cos(a * 2.5f)), 3.0f))
                c.set(84 + x, y, {255, 220, 60, 255});
        }
    // Ring at (152, 0), 64 x 64, with soft alpha.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float r = std::hypot(x - 31.5f, y - 31.5f);
            float d = std::fabs(r - 24);
            // Alpha falls linearly from 255 on the circle of radius 24 to 0 at six pixels to
            // either side; three pixels off it is 127.
            if (d < 6) c.set(152 + x, y, {120, 220, 255, std::uint8_t(255 * (1 - d / 6))});
        }
    // Eye frames at (0, 84) and (48, 84), 48 x 32: open and shut.
    for (int frame = 0; frame < 2; ++frame)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) {
                // Both frames use the same ellipse test; the shut eye has a half height of 3 in
                // place of 15, which leaves a thin line. Its width is unchanged, so the two frames
                // line up when they alternate.
                float ex = (x - 23.5f) / 23, ey = (y - 15.5f) / (frame == 0 ? 15.0f : 3.0f);
                if (ex * ex + ey * ey <= 1) {
                    bool pupil = frame == 0 && std::hypot(x - 23.5f, y - 15.5f) < 7;
                    c.set(frame * 48 + x, 84 + y, pupil ? Color4B{20, 20, 40, 255} : Color4B{255, 255, 255, 255});
                }
            }
    if (!c.save(dir + "sheet.png")) return false;
    // Builds one frame entry of the plist. The texts are inserted as they are, without XML
    // escaping, so names must not contain characters such as & or <.
    auto frame = [](const char* name, const char* rect, const char* offset, const char* source, bool rotated) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
               (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>" + source + "</string></dict>";
    };
    // The rectangles repeat the positions used for drawing above, so moving a shape means changing
    // both. The tile has 80 x 80 pixels but a source size of 100 x 100 with offset 0, which leaves
    // a clear margin of 10 on each side.
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
                        frame("tile.png", "{{0,0},{80,80}}", "{0,0}", "{100,100}", false) +
                        frame("star.png", "{{84,0},{64,64}}", "{0,0}", "{64,64}", false) +
                        frame("ring.png", "{{152,0},{64,64}}", "{0,0}", "{64,64}", false) +
                        frame("eye-0.png", "{{0,84},{48,32}}", "{0,0}", "{48,32}", false) +
                        frame("eye-1.png", "{{48,84},{48,32}}", "{0,0}", "{48,32}", false) +
                        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                        "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>\n";
    return writeText(dir + "sheet.plist", plist);
}

/// A bitmap font of DejaVu Sans Bold glyphs, one row after another in a 512-wide page.
bool writeFont(const std::string& dir) {
    // SDL_ttf may already be running, so it is started only when needed, and it is left running on
    // return.
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 40);
    if (!font) {
        logLine("SampleScene: no font to make the bitmap font of: %s", TTF_GetError());
        return false;
    }
    // The 71 characters that labels using this font can show; the space is rendered as well, since
    // its width supplies its advance.
    const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz %:!.,/-+";
    Canvas page(512, 512);
    std::ostringstream fnt;
    // One line height serves all rows of the page as well as the line spacing written to the font
    // file.
    int lineHeight = TTF_FontLineSkip(font);
    fnt << "info face=\"DejaVu Sans Bold\" size=40 bold=1 italic=0\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << TTF_FontAscent(font) << " scaleW=512 scaleH=512 pages=1\n";
    fnt << "page id=0 file=\"font.png\"\n";
    fnt << "chars count=" << chars.size() << "\n";
    int x = 0, y = 0;
    for (char ch : chars) {
        char text[2] = {ch, 0};
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
        // The conversion fixes the byte order to r, g, b, a whatever the machine's endianness, as
        // Canvas needs it. A glyph that fails to render or convert is skipped and gets no line in
        // the font file.
        SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (s) SDL_FreeSurface(s);
        if (!rgba) continue;
        // Starts a new row when the glyph and its two-pixel gap would pass the right edge. The
        // gaps keep neighbouring glyphs from showing at each other's borders when the page is
        // scaled.
        if (x + rgba->w + 2 > page.w) x = 0, y += lineHeight + 2;
        SDL_LockSurface(rgba);
        for (int gy = 0; gy < rgba->h; ++gy)
            for (int gx = 0; gx < rgba->w; ++gx) {
                // Rows are stepped by pitch, not by width times 4, because SDL may pad them. Clear
                // pixels are skipped, as the page is already transparent there.
                const std::uint8_t* p = static_cast<const std::uint8_t*>(rgba->pixels) + gy * rgba->pitch + gx * 4;
                if (p[3]) page.set(x + gx, y + gy, {p[0], p[1], p[2], p[3]});
            }
        SDL_UnlockSurface(rgba);
        // The id is the character code, 65 for 'A'. Each surface has the font's full height with
        // the glyph in its place, so yoffset 0 keeps all glyphs on one baseline, and the surface
        // width doubles as the advance.
        fnt << "char id=" << int(static_cast<unsigned char>(ch)) << " x=" << x << " y=" << y << " width=" << rgba->w
            << " height=" << rgba->h << " xoffset=0 yoffset=0 xadvance=" << rgba->w << " page=0 chnl=15\n";
        x += rgba->w + 2;
        SDL_FreeSurface(rgba);
    }
    TTF_CloseFont(font);
    return page.save(dir + "font.png") && writeText(dir + "font.fnt", fnt.str());
}

bool writeParticles(const std::string& dir) {
    // The dot is white, so the start and finish colours in the settings alone decide the tint.
    Canvas dot(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float r = std::hypot(x - 15.5f, y - 15.5f) / 16;
            // Squaring the fall-off gives a bright core with a faint rim: halfway out alpha is 63,
            // where a linear fade would have 127.
            if (r < 1) dot.set(x, y, {255, 255, 255, std::uint8_t(255 * (1 - r) * (1 - r))});
        }
    if (!dot.save(dir + "spark.png")) return false;
    auto real = [](const char* key, double v) {
        return std::string("<key>") + key + "</key><real>" + std::to_string(v) + "</real>";
    };
    // Shared by both emitters, so a change here alters the fountain and the swirl alike. Numbers
    // are written with six decimals, 1.2 as 1.200000.
    std::string common = real("maxParticles", 120) + real("particleLifespan", 1.2) +
                         real("particleLifespanVariance", 0.4) + real("angle", 90) + real("angleVariance", 30) +
                         real("startParticleSize", 36) + real("startParticleSizeVariance", 10) +
                         real("finishParticleSize", 6) + real("startColorRed", 1) + real("startColorGreen", 0.7) +
                         real("startColorBlue", 0.2) + real("startColorAlpha", 1) + real("finishColorRed", 1) +
                         real("finishColorGreen", 0.2) + real("finishColorBlue", 0.1) + real("finishColorAlpha", 0) +
                         real("sourcePositionVariancex", 12) + real("sourcePositionVariancey", 4) +
                         real("blendFuncSource", 1) + real("blendFuncDestination", 1) +
                         "<key>textureFileName</key><string>spark.png</string>";
    // The two settings differ in emitterType and in the keys that go with it: gravity and speed
    // here, radii and rotation for the swirl.
    std::string fire = "<plist version=\"1.0\"><dict>" + common + real("duration", -1) + real("emitterType", 0) +
                       real("gravityx", 0) + real("gravityy", -60) + real("speed", 160) + real("speedVariance", 40) +
                       real("radialAcceleration", 0) + real("tangentialAcceleration", 0) + "</dict></plist>\n";
    std::string swirl = "<plist version=\"1.0\"><dict>" + common + real("duration", -1) + real("emitterType", 1) +
                        real("maxRadius", 90) + real("maxRadiusVariance", 10) + real("minRadius", 5) +
                        real("rotatePerSecond", 180) + real("rotatePerSecondVariance", 30) + "</dict></plist>\n";
    return writeText(dir + "fire.plist", fire) && writeText(dir + "swirl.plist", swirl);
}

/// The note a touch plays: a quarter second of A4 with a quick fade, 16-bit mono WAV.
bool writeNote(const std::string& path) {
    const int rate = 22050;
    // Integer division gives 5512 frames, which at two bytes each make 11024 bytes of sound.
    const std::uint32_t frames = rate / 4;
    std::string wav = "RIFF";
    // WAV numbers are little-endian. Taking the bytes out by shifting, lowest first, gives that
    // order on any machine.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav += char((v >> (8 * i)) & 0xff); };
    auto u16 = [&](std::uint32_t v) { for (int i = 0; i < 2; ++i) wav += char((v >> (8 * i)) & 0xff); };
    // The RIFF size counts everything after this field: 36 bytes of remaining header plus the
    // samples, here 11060 for a file of 11068 bytes.
    u32(36 + frames * 2);
    wav += "WAVEfmt ";
    // The format chunk: 16 bytes long, PCM, one channel, sample rate, 44100 bytes per second, two
    // bytes per frame, 16 bits per sample. Rate, byte rate and frame size must agree.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    wav += "data";
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        double fade = 1.0 - double(i) / frames;
        // The cast goes through the signed type first, because converting a negative double
        // straight to an unsigned one is undefined. The amplitude of 9000 stays well inside 16
        // bits, and the fade nears 0 at the end, so the note stops without a click.
        u16(std::uint16_t(std::int16_t(9000 * fade * std::sin(2 * M_PI * 440.0 * i / rate))));
    }
    return writeText(path, wav);
}

int transitionsShown = 0;

/// The next transition of the cycle to a fresh sample scene.
void showNextTransition() {
    // The counter moves on before the new scene is created, because create reads it for the
    // caption. On the first press kind is 0 and the counter becomes 1, so the new button reads
    // "slide in from the right".
    int kind = transitionsShown++ % 6;  // the new scene's button names the one after
    Scene* next = SampleScene::create();
    using Edge = SlideInTransition::Edge;
    TransitionScene* transition = nullptr;
    switch (kind) {
        case 0: transition = SlideInTransition::create(0.6f, next, Edge::Left); break;
        case 1: transition = SlideInTransition::create(0.6f, next, Edge::Right); break;
        case 2: transition = SlideInTransition::create(0.6f, next, Edge::Top); break;
        case 3: transition = SlideInTransition::create(0.6f, next, Edge::Bottom); break;
        case 4: transition = PageTurnTransition::create(0.8f, next, false); break;
        default: transition = PageTurnTransition::create(0.8f, next, true); break;
    }
    // If no transition could be made the current scene stays, though the counter has already moved
    // on.
    if (transition) SceneRunner::instance().replaceScene(transition);
}

// Takes the raw counter and wraps it: 7 gives "slide in from the right". The order of the names
// and the count of 6 must match the switch in showNextTransition.
const char* transitionName(int index) {
    static const char* names[] = {"slide in from the left", "slide in from the right", "slide in from the top",
                                  "slide in from the bottom", "page turn", "page turn backwards"};
    return names[index % 6];
}

}  // namespace

// Writes all files anew on each call and returns their directory with a trailing slash, so callers
// simply append a file name. An empty string reports failure.
std::string SampleScene::prepareAssets() {
    std::string dir = FileUtils::instance().getWritablePath() + "sample/";
    if (!FileUtils::createDirectories(dir)) {
        logLine("SampleScene: cannot make \"%s\"", dir.c_str());
        return "";
    }
    // The first failure ends the chain, so files written before it stay on disk.
    if (!writeSheet(dir) || !writeFont(dir) || !writeParticles(dir) || !writeNote(dir + "tap.wav")) {
        logLine("SampleScene: the sample's files could not be written to \"%s\"", dir.c_str());
        return "";
    }
    return dir;
}

// Builds a complete new scene on each call and leaves showing it to the caller, either run or a
// transition.
Scene* SampleScene::create() {
    SceneRunner& runner = SceneRunner::instance();
    // Set before the visible origin and size are read below, since they depend on it. NoBorder
    // fills the window and may crop the 720 x 1280 design area.
    if (GLView* view = runner.getGLView()) view->setDesignResolutionSize(720, 1280, ResolutionPolicy::NoBorder);
    std::string dir = prepareAssets();
    SpriteFrameCache::instance().addSpriteFramesWithFile(dir + "sheet.plist");

    Scene* scene = Scene::create();
    Vec2 origin = runner.getVisibleOrigin();
    Size visible = runner.getVisibleSize();
    // Places things by fractions of the visible area, so they stay on screen when the design area
    // is cropped. With origin.x 60 and a visible width of 600, a fraction of 0.5 gives x = 360.
    auto at = [&](float fx, float fy) { return Vec2(origin.x + fx * visible.width, origin.y + fy * visible.height); };

    // The backdrop covers the whole design area at depth -10 and the band follows at -5, which
    // leaves depth 0 for the contents.
    scene->addChild(LayerColor::create({24, 28, 48, 255}, 720, 1280), -10);
    LayerColor* band = LayerColor::create({60, 70, 120, 255}, visible.width, 200);
    band->setPosition(origin.x, at(0, 0.86f).y);
    scene->addChild(band, -5);

    Label* title = Label::createWithSystemFont("Blockgrin engine sample", "DejaVuSans-Bold", 40);
    title->setPosition(at(0.5f, 0.94f));
    scene->addChild(title);
    Label* score = Label::createWithBMFont(dir + "font.fnt", "SCORE 1234", TextHAlignment::Center);
    score->setPosition(at(0.5f, 0.89f));
    score->setColor({255, 200, 80});
    scene->addChild(score);

    // Sprites: a trimmed frame, flipped, tinted, faded, turned; a texture rectangle; additive.
    const char* captions[] = {"frame", "flipped", "tinted", "faded", "turned"};
    for (int i = 0; i < 5; ++i) {
        Sprite* tile = Sprite::createWithSpriteFrameName("tile.png");
        tile->setPosition(at(0.12f + 0.19f * float(i), 0.76f));
        if (i == 1) tile->setFlippedY(true);
        if (i == 2) tile->setColor({255, 90, 90});
        if (i == 3) tile->setOpacity(110);
        if (i == 4) tile->setRotation(30);
        scene->addChild(tile);
        Label* caption = Label::createWithSystemFont(captions[i], "DejaVuSans", 22);
        caption->setPosition(tile->getPosition() - Vec2(0, 70));
        scene->addChild(caption);
    }
    Texture2D* sheet = TextureCache::instance().addImage(dir + "sheet.png");
    // Cuts the star out by its pixel rectangle instead of its frame name; the rectangle must
    // follow the star's place in the sheet.
    Sprite* piece = Sprite::createWithTexture(sheet, Rect(84, 0, 64, 64));
    piece->setPosition(at(0.15f, 0.6f));
    piece->setScale(1.5f);
    scene->addChild(piece);
    for (int i = 0; i < 3; ++i) {
        Sprite* ring = Sprite::createWithSpriteFrameName("ring.png");
        ring->setPosition(at(0.38f + 0.06f * float(i), 0.6f));
        ring->setScale(1.6f);
        // The rings stand closer together than they are wide, so their colours add up where they
        // overlap.
        ring->setBlendFunc(BlendFunc::additive());
        ring->setColor(i == 0 ? Color3B{255, 80, 80} : i == 1 ? Color3B{80, 255, 80} : Color3B{80, 80, 255});
        scene->addChild(ring);
    }
    Label* lines = Label::createWithBMFont(dir + "font.fnt", "right aligned\nbitmap text", TextHAlignment::Right);
    lines->setScale(0.8f);
    lines->setPosition(at(0.78f, 0.6f));
    scene->addChild(lines);

    // Progress bars: across from the left and upwards, filling and emptying.
    Texture2D* barTexture = TextureCache::instance().addImage(dir + "sheet.png");
    // Cuts a strip from the tile below its highlight and rounded corners, so the bar has straight
    // ends and one even colour.
    ProgressTimer* across = ProgressTimer::create(Sprite::createWithTexture(barTexture, Rect(0, 10, 80, 20)));
    // The midpoint is the side the bar grows from and the change rate the axis it grows along:
    // here from the left in x only, for the second bar from the bottom in y only.
    across->setMidpoint({0, 0.5f});
    across->setBarChangeRate({1, 0});
    across->setScale(4, 1);
    across->setColor({90, 230, 120});
    across->setPosition(at(0.5f, 0.49f));
    // The bar measures 80 x 4 by 20, so 320 x 20, and the trough is 4 larger on each side. It is
    // placed by its lower left corner, hence the shift by half its size, and added first so that
    // the bar covers it.
    LayerColor* trough = LayerColor::create({10, 12, 24, 255}, 328, 28);
    trough->setPosition(across->getPosition() - Vec2(164, 14));
    scene->addChild(trough);
    scene->addChild(across);
    ProgressTimer* upwards = ProgressTimer::create(Sprite::createWithTexture(barTexture, Rect(0, 0, 20, 80)));
    upwards->setMidpoint({0.5f, 0});
    upwards->setBarChangeRate({0, 1});
    upwards->setScale(1, 2);
    upwards->setColor({240, 140, 60});
    upwards->setPosition(at(0.9f, 0.36f));
    scene->addChild(upwards);
    // The callback holds plain pointers to both bars, so upwards must not be destroyed while
    // across still runs it. The time lives in the callback itself and starts at 0 for each scene.
    across->schedule(
        [across, upwards, time = 0.0f](float dt) mutable {
            time += dt;
            // Swings between 0 and 100 about every 4.2 seconds. The other bar takes about 5.7
            // seconds, so the two drift against each other.
            float p = 50 + 50 * std::sin(time * 1.5f);
            across->setPercentage(p);
            upwards->setPercentage(50 + 50 * std::cos(time * 1.1f));
        },
        "sample.bars");
    // Gives both bars a value to show before the first tick.
    across->setPercentage(50);
    upwards->setPercentage(50);
    Label* barCaption = Label::createWithBMFont(dir + "font.fnt", "progress 0-100%");
    barCaption->setScale(0.6f);
    barCaption->setPosition(at(0.5f, 0.53f));
    scene->addChild(barCaption);

    // Particles: a gravity fountain and a radius swirl.
    if (ParticleSystem* fire = ParticleSystem::create(dir + "fire.plist")) {
        fire->setPosition(at(0.28f, 0.28f));
        scene->addChild(fire);
    }
    if (ParticleSystem* swirl = ParticleSystem::create(dir + "swirl.plist")) {
        swirl->setPosition(at(0.64f, 0.34f));
        scene->addChild(swirl);
    }

    // A blinking eye: a frame animation, repeated.
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    if (SpriteFrame* open = frames.getSpriteFrameByName("eye-0.png")) {
        Sprite* eye = Sprite::createWithSpriteFrame(open);
        eye->setScale(2);
        eye->setPosition(at(0.12f, 0.42f));
        scene->addChild(eye);
        // Naming the open frame three times makes the eye stay open for 0.9 seconds and shut for
        // 0.3, using one delay for all frames.
        std::vector<SpriteFrame*> blink = {open, open, open, frames.getSpriteFrameByName("eye-1.png")};
        if (Animate* animate = Animate::create(Animation::createWithSpriteFrames(blink, 0.3f)))
            eye->runAction(RepeatForever::create(animate));
    }

    // A button that shows the next transition.
    Sprite* normal = Sprite::createWithSpriteFrameName("tile.png");
    Sprite* pressed = Sprite::createWithSpriteFrameName("tile.png");
    pressed->setColor({140, 200, 255});
    Sprite* disabled = Sprite::createWithSpriteFrameName("tile.png");
    disabled->setColor({100, 100, 100});
    // The three states need separate sprites, as a node can have one parent only. Scaling the 100
    // x 100 source size gives 480 x 110, the content size set on the button below.
    for (Sprite* s : {normal, pressed, disabled}) s->setScale(4.8f, 1.1f);
    MenuItemSprite* button = MenuItemSprite::create(normal, pressed, disabled, [](Ref*) { showNextTransition(); });
    button->setContentSize(Size(480, 110));
    Label* caption = Label::createWithBMFont(dir + "font.fnt", std::string("Next: ") + transitionName(transitionsShown),
                                             TextHAlignment::Center);
    caption->setColor({30, 40, 80});
    caption->setScale(0.55f);
    // The middle of the 480 x 110 button, in the button's own space.
    caption->setPosition(240, 55);
    button->addChild(caption, 1);
    Menu* menu = Menu::create({button});
    menu->setPosition(at(0.5f, 0.1f));
    scene->addChild(menu);

    // Every touch plays the note, higher towards the right edge.
    const std::string note = dir + "tap.wav";
    // Loaded ahead so that the first touch need not wait for the file.
    AudioEngine::instance().preloadEffect(note);
    EventListenerTouchOneByOne* touches = EventListenerTouchOneByOne::create();
    // Captures copies, because touches arrive after create has returned and its locals are gone.
    touches->onTouchBegan = [note, origin, visible](Touch* touch, Event*) {
        float across = visible.width > 0 ? (touch->getLocation().x - origin.x) / visible.width : 0.5f;
        // The factor runs from 0.75 at the left edge to 1.5 at the right, 1.125 in the middle, so
        // the 440 Hz note spans one octave, 330 to 660 Hz.
        AudioEngine::instance().playEffect(note, false, 0.75f + 0.75f * across);
        return true;
    };
    runner.getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
    return scene;
}

// Starts the runner with the first scene; later ones go through replaceScene.
void SampleScene::run() { SceneRunner::instance().runWithScene(create()); }

}  // namespace engine
