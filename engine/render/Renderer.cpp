/*
 * Turns quads, commands and callbacks queued during a frame into few SDL geometry calls, drawn
 * into a texture that is then copied to the window. addQuads converts corners to pixels at once
 * and stores them in vertices_, so entries, pieces and batches need only refer to ranges of it.
 * endFrame sorts the entries and passes quads through gather, which merges them into batches;
 * flush draws those batches before anything that could depend on their being on screen. A frame
 * must run beginFrame, queueing, endFrame, present. The mapping, the scissor and the target's size
 * are shared state, brought up to date by beginFrame.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/SceneRunner.h"

namespace engine {

namespace {

// Ids start at 1 and go up by one per renderer, so a destroyed renderer's id is not handed out
// again and isAlive stays false for it.
std::uint64_t nextId = 1;
std::vector<std::uint64_t>& liveIds() {
    static std::vector<std::uint64_t> ids;
    return ids;
}
// Set by beginFrame and cleared only when that renderer is destroyed, so it still points to the
// last renderer between frames.
Renderer* currentRenderer = nullptr;

SDL_BlendFactor toSDL(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return SDL_BLENDFACTOR_ZERO;
        case BlendFactor::One: return SDL_BLENDFACTOR_ONE;
        case BlendFactor::SrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor: return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFactor::OneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha: return SDL_BLENDFACTOR_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    }
    // Reached only by a value outside the enum, since the switch has a case for each factor.
    return SDL_BLENDFACTOR_ONE;
}

// Straight alpha and opaque use SDL's built-in modes; other pairs are composed. With a SrcAlpha
// source factor, the alpha channel uses One instead, so alpha is not multiplied by itself: for
// SrcAlpha/One, source alpha 0.5 over 0.25 gives 0.75, not 0.5 × 0.5 + 0.25 = 0.5.
SDL_BlendMode blendModeOf(BlendFunc blend) {
    if (blend == BlendFunc::normal()) return SDL_BLENDMODE_BLEND;
    if (blend == BlendFunc::opaque()) return SDL_BLENDMODE_NONE;
    // The alpha channel accumulates coverage the usual way; only colour follows the function.
    SDL_BlendFactor srcAlpha = blend.src == BlendFactor::SrcAlpha ? SDL_BLENDFACTOR_ONE : toSDL(blend.src);
    return SDL_ComposeCustomBlendMode(toSDL(blend.src), toSDL(blend.dst), SDL_BLENDOPERATION_ADD, srcAlpha,
                                      toSDL(blend.dst), SDL_BLENDOPERATION_ADD);
}

// Tries GLES2 first, then a second time without asking for acceleration, which lets a software
// renderer through. Both attempts require target textures, because the frame is drawn into one.
// The caller keeps ownership of the window even on failure.
SDL_Renderer* makeRenderer(SDL_Window* window, std::string& backend) {
    // Hints are read when the renderer is created, so they must come first. SDL turns batching off
    // by default when a driver is named, hence the explicit request.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        logLine("Renderer: no GLES2 renderer (%s); trying SDL's default", SDL_GetError());
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        logLine("Renderer: SDL could not make a renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) backend = info.name;
    if (backend != "opengles2") logLine("Renderer: drawing with SDL's \"%s\" back end", backend.c_str());
    return renderer;
}

}  // namespace

// drawBatch hands PixelVertex data to SDL through a cast, so the layouts must agree: two floats (8
// bytes), four colour bytes (up to 12), two more floats (up to 20). Changing PixelVertex means
// changing these figures too.
static_assert(sizeof(SDL_Vertex) == 20 && offsetof(SDL_Vertex, color) == 8 && offsetof(SDL_Vertex, tex_coord) == 12,
              "PixelVertex must match SDL_Vertex");

// On failure the window is left untouched for its owner; on success the renderer keeps the bare
// pointer, so the window must outlive it.
std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window) {
    std::string backend;
    SDL_Renderer* r = makeRenderer(window, backend);
    if (!r) return nullptr;
    std::unique_ptr<Renderer> result(new Renderer(window, r, false));
    result->backend_ = backend;
    return result;
}

std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logLine("Renderer: SDL video could not start: %s", SDL_GetError());
        return nullptr;
    }
    // Sizes below one are raised to one, so a zero or negative request still gives a window.
    SDL_Window* window = SDL_CreateWindow("offscreen", 0, 0, std::max(1, width), std::max(1, height), SDL_WINDOW_HIDDEN);
    if (!window) {
        logLine("Renderer: no offscreen window: %s", SDL_GetError());
        return nullptr;
    }
    std::string backend;
    SDL_Renderer* r = makeRenderer(window, backend);
    // No Renderer exists yet to own the window, so it has to be destroyed here.
    if (!r) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<Renderer> result(new Renderer(window, r, true));
    result->backend_ = backend;
    return result;
}

Renderer::Renderer(SDL_Window* window, SDL_Renderer* renderer, bool ownsWindow)
    : window_(window), renderer_(renderer), ownsWindow_(ownsWindow), id_(nextId++) {
    liveIds().push_back(id_);
    std::uint32_t whitePixel = 0xffffffffu;
    // A single white pixel leaves the vertex colour unchanged when multiplied with it, so
    // untextured quads can take the same path as textured ones.
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) SDL_UpdateTexture(white_, nullptr, &whitePixel, 4);
    // Room is reserved up front and the vectors are cleared rather than freed, so frames within
    // these sizes queue and batch without growing them.
    entries_.reserve(1024);
    order_.reserve(1024);
    vertices_.reserve(4096);
    batches_.reserve(256);
    pieces_.reserve(1024);
    batchVertices_.reserve(4096);
    // Room for the index pattern of a batch as large as the vertex room above (1024 quads), so
    // that a batch longer than any before it does not allocate in the middle of a game.
    indices_.reserve(1024 * 6);
    updateMapping();
}

// The runner is detached and the id withdrawn before SDL's objects go. SDL frees a renderer's
// remaining textures along with it, so holders of handles must see isAlive return false from then
// on. The window goes last because the renderer draws on it.
Renderer::~Renderer() {
    detachFromSceneRunner();
    auto& ids = liveIds();
    ids.erase(std::remove(ids.begin(), ids.end(), id_), ids.end());
    if (currentRenderer == this) currentRenderer = nullptr;
    if (target_) SDL_DestroyTexture(target_);
    if (white_) SDL_DestroyTexture(white_);
    SDL_DestroyRenderer(renderer_);
    if (ownsWindow_) SDL_DestroyWindow(window_);
}

Renderer* Renderer::current() { return currentRenderer; }

bool Renderer::isAlive(std::uint64_t id) {
    const auto& ids = liveIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

Size Renderer::getWindowPixelSize() const {
    // Not SDL_GetRendererOutputSize: while the frame target is bound, that reports the target's
    // size, so a resized window would go on being drawn at its old size and stretched.
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return Size(float(w), float(h));
}

// The requested region is rounded to whole pixels and cut to the window, keeping at least one
// pixel each way. In an 800 x 600 window, a region at x 700 that is 200 wide becomes 100 wide. The
// inner max calls keep each upper bound from falling below its lower one, which std::clamp
// requires, even for a window of size zero.
Renderer::PixelRect Renderer::frameRect() const {
    const Size window = getWindowPixelSize();
    const int ww = int(window.width), wh = int(window.height);
    if (requestedRegion_.size.width <= 0 || requestedRegion_.size.height <= 0) return {0, 0, ww, wh};
    const int x = std::clamp(int(std::lround(requestedRegion_.origin.x)), 0, std::max(0, ww - 1));
    const int y = std::clamp(int(std::lround(requestedRegion_.origin.y)), 0, std::max(0, wh - 1));
    const int w = std::clamp(int(std::lround(requestedRegion_.size.width)), 1, std::max(1, ww - x));
    const int h = std::clamp(int(std::lround(requestedRegion_.size.height)), 1, std::max(1, wh - y));
    return {x, y, w, h};
}

// Measured from the window at the time of the call, whereas outputW_ and outputH_ hold what the
// last updateMapping found.
Size Renderer::getOutputSize() const {
    const PixelRect frame = frameRect();
    return Size(float(frame.w), float(frame.h));
}

// The mapping changes at once, but the target keeps its old size until the next beginFrame. Quads
// already queued keep the pixels they were given.
void Renderer::setFrameRegion(const Rect& pixels) {
    requestedRegion_ = pixels;
    updateMapping();
}

Rect Renderer::getFrameRegion() const {
    const PixelRect frame = frameRect();
    return Rect(float(frame.x), float(frame.y), float(frame.w), float(frame.h));
}

void Renderer::setOffscreenSize(int width, int height) {
    // A window passed in by the caller is never resized from here.
    if (!ownsWindow_) return;
    SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
    updateMapping();
}

// While attached to the scene runner, a view set here lasts only until the next beginFrame, which
// takes the runner's view again.
void Renderer::setGLView(GLView* view) {
    view_ = view;
    updateMapping();
}

// Builds the design-to-pixel transform, whose y scale is negative because design y goes up and
// pixel y goes down. With a y scale of 2, a viewport at 0 and an output 600 pixels high that
// equals the view's frame, design y 100 becomes 600 − 200 = 400. Without a view, one unit is one
// pixel, still flipped.
void Renderer::updateMapping() {
    frameInWindow_ = frameRect();
    outputW_ = frameInWindow_.w;
    outputH_ = frameInWindow_.h;
    float sx = 1, sy = 1, ox = 0, oy = 0;
    float pixelsPerFrameX = 1, pixelsPerFrameY = 1;
    if (view_) {
        sx = view_->getScaleX();
        sy = view_->getScaleY();
        Rect vp = view_->getViewportRect();
        ox = vp.origin.x;
        oy = vp.origin.y;
        Size frame = view_->getFrameSize();
        // A drawable larger than the frame (high-density screens) scales everything up.
        if (frame.width > 0 && frame.height > 0) {
            pixelsPerFrameX = float(outputW_) / frame.width;
            pixelsPerFrameY = float(outputH_) / frame.height;
        }
    }
    // Design (x, y up) -> frame pixels from the bottom-left -> output pixels from the top-left.
    toPixels_ = AffineTransform{sx * pixelsPerFrameX, 0, 0, -sy * pixelsPerFrameY,
                                ox * pixelsPerFrameX, float(outputH_) - oy * pixelsPerFrameY};
}

// Keeps the target while its size matches the output and otherwise replaces it, losing its
// contents; beginFrame can afford that because it clears straight afterwards. After a failure
// target_ is null, which present and readPixels take as drawing straight to the window, and the
// next frame tries again.
bool Renderer::ensureTarget() {
    if (target_ && targetW_ == outputW_ && targetH_ == outputH_) return true;
    if (target_) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, std::max(1, outputW_),
                                std::max(1, outputH_));
    targetW_ = outputW_;
    targetH_ = outputH_;
    if (!target_) {
        logLine("Renderer: no frame target (%s); drawing straight to the window", SDL_GetError());
        return false;
    }
    return true;
}

void Renderer::attachToSceneRunner() {
    SceneRunner& runner = SceneRunner::instance();
    runner.setRenderer(this);
    // The hooks capture nothing and use the renderer the runner passes them, so they hold no
    // pointer that could outlive this object.
    runner.setRenderFrameHooks([](Renderer* r) { r->beginFrame(); },
                               [](Renderer* r) {
                                   r->endFrame();
                                   r->present();
                               });
    attached_ = true;
}

void Renderer::detachFromSceneRunner() {
    if (!attached_) return;
    attached_ = false;
    SceneRunner& runner = SceneRunner::instance();
    // Another renderer may have attached since; its registration must then be left alone.
    if (runner.getRenderer() == this) {
        runner.setRenderer(nullptr);
        runner.setRenderFrameHooks(nullptr, nullptr);
    }
}

// The mapping comes first because the target takes its size from it, and the target must be bound
// before the clear so that the clear lands in it. The queues are emptied here, not in endFrame, so
// a frame's entries stay in place until the next one starts.
void Renderer::beginFrame() {
    currentRenderer = this;
    if (attached_) view_ = SceneRunner::instance().getGLView();
    updateMapping();
    if (ensureTarget()) SDL_SetRenderTarget(renderer_, target_);
    entries_.clear();
    order_.clear();
    vertices_.clear();
    callbacks_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderClear(renderer_);
    // The scissor is kept in design units, so its pixel rectangle has to be worked out again under
    // this frame's mapping.
    applyScissor();
}

// Stores four pixel vertices per quad, then extends the last entry or adds a new one. The texture
// is kept as a bare pointer until endFrame looks up its handle, so it must live that long.
void Renderer::addQuads(float globalZ, Texture2D* texture, BlendFunc blend, const Quad* quads, std::size_t count) {
    if (count == 0) return;
    bool premultiply = blend.src == BlendFactor::One;
    std::size_t first = vertices_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Walks the four corners as an array, in the order bl, br, tl, tr. The index pattern in
        // drawBatch relies on that same order.
        const QuadVertex* corners = &quads[i].bl;
        for (int k = 0; k < 4; ++k) {
            const QuadVertex& v = corners[k];
            Vec2 p = toPixels_.apply(v.position);
            Color4B c = v.color;
            if (premultiply && c.a != 255) {
                // With a source factor of one, opacity must also scale the colour.
                c.r = std::uint8_t(c.r * c.a / 255);
                c.g = std::uint8_t(c.g * c.a / 255);
                c.b = std::uint8_t(c.b * c.a / 255);
            }
            vertices_.push_back({p.x, p.y, c.r, c.g, c.b, c.a, v.texCoord.x, v.texCoord.y});
        }
    }
    if (!entries_.empty()) {
        // Adjacent quads of the same kind and z merge into one entry.
        Entry& last = entries_.back();
        // The vertex ranges must also touch: an entry starting at vertex 8 with 2 quads ends at
        // 16, so only quads stored from 16 on can extend it. A command or callback queued in
        // between is then the last entry and prevents the merge.
        if (last.kind == 0 && last.z == globalZ && last.ptr == texture && last.blend == blend &&
            last.first + last.count * 4 == first) {
            last.count += std::uint32_t(count);
            return;
        }
    }
    entries_.push_back({globalZ, std::uint32_t(entries_.size()), 0, blend, std::uint32_t(first), std::uint32_t(count), texture});
}

// Only the pointer is queued, and func is looked at when the frame executes, so it may still be
// changed after queueing.
void Renderer::addCommand(float globalZ, CustomCommand* command) {
    if (!command) return;
    entries_.push_back({globalZ, std::uint32_t(entries_.size()), 1, {}, 0, 0, command});
}

void Renderer::addCallback(float globalZ, std::function<void()> callback) {
    if (!callback) return;
    callbacks_.push_back(std::move(callback));
    // The entry stores an index, not a pointer, because callbacks_ may move its contents as it
    // grows.
    entries_.push_back({globalZ, std::uint32_t(entries_.size()), 2, {}, std::uint32_t(callbacks_.size() - 1), 0, nullptr});
}

// A texture that yields no handle is drawn with the white pixel, so its quads appear in their
// plain vertex colour.
SDL_Texture* Renderer::textureHandle(Texture2D* texture) {
    if (!texture) return white_;
    SDL_Texture* handle = texture->handleFor(*this);
    return handle ? handle : white_;
}

void Renderer::drawBatch(SDL_Texture* texture, BlendFunc blend, const void* vertices, std::size_t quads) {
    if (quads == 0) return;
    std::size_t needed = quads * 6;
    // The pattern is the same for every batch, so it is only ever extended, from the first quad it
    // lacks. Quad 1 gets 4, 5, 6 and 6, 5, 7: two triangles sharing the edge from bottom-right to
    // top-left.
    if (indices_.size() < needed) {
        std::size_t have = indices_.size() / 6;
        indices_.resize(needed);
        for (std::size_t q = have; q < quads; ++q) {
            int b = int(q * 4);
            int* out = &indices_[q * 6];
            out[0] = b; out[1] = b + 1; out[2] = b + 2;
            out[3] = b + 2; out[4] = b + 1; out[5] = b + 3;
        }
    }
    SDL_BlendMode mode = blendModeOf(blend);
    SDL_BlendMode current;
    // In SDL the blend mode belongs to the texture, so one texture drawn with two blends needs it
    // switched between batches.
    if (SDL_GetTextureBlendMode(texture, &current) != 0 || current != mode) SDL_SetTextureBlendMode(texture, mode);
    const auto* verts = static_cast<const SDL_Vertex*>(vertices);
    if (SDL_RenderGeometry(renderer_, texture, verts, int(quads * 4), indices_.data(), int(needed)) != 0) {
        // One flag serves all renderers for the whole run, so a failure that repeats each frame is
        // logged once.
        static bool reported = false;
        if (!reported) logLine("Renderer: drawing failed: %s", SDL_GetError());
        reported = true;
    }
    ++drawCalls_;
    quadsDrawn_ += quads;
}

namespace {

// How far back a quad looks for a batch of its texture to join.
constexpr std::size_t kBatchLookBack = 16;

bool overlaps(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
    // Open interiors: quads that only share an edge cover no pixel twice.
    return ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
}

}  // namespace

// Quads are drawn in the frame's order, but a run of quads may join an earlier batch of its
// texture and blend when it overlaps nothing drawn between that batch and itself: moving it
// forward then changes no pixel. A board of rows in alternating textures so becomes one call
// per texture instead of one per row.
void Renderer::gather(std::uint32_t firstVertex, std::uint32_t quads, SDL_Texture* texture, BlendFunc blend) {
    Bounds b{vertices_[firstVertex].x, vertices_[firstVertex].y, vertices_[firstVertex].x, vertices_[firstVertex].y};
    for (std::uint32_t v = firstVertex, end = firstVertex + quads * 4; v < end; ++v) {
        b.x0 = std::min(b.x0, vertices_[v].x);
        b.x1 = std::max(b.x1, vertices_[v].x);
        b.y0 = std::min(b.y0, vertices_[v].y);
        b.y1 = std::max(b.y1, vertices_[v].y);
    }
    std::size_t join = batches_.size();
    // With 20 batches the search covers 19 down to 4. The limit keeps the cost per run of quads
    // bounded however many batches there are.
    const std::size_t stop = batches_.size() > kBatchLookBack ? batches_.size() - kBatchLookBack : 0;
    for (std::size_t k = batches_.size(); k-- > stop;) {
        const Batch& batch = batches_[k];
        // Tested before the overlap, because covering its own batch is harmless: the new quads go
        // to that batch's end and are still drawn after it.
        if (batch.texture == texture && batch.blend == blend) {
            join = k;
            break;
        }
        // Joining anything earlier would put these quads beneath a batch they should cover, so the
        // search ends and a new batch is started.
        if (overlaps(b.x0, b.y0, b.x1, b.y1, batch.bounds.x0, batch.bounds.y0, batch.bounds.x1, batch.bounds.y1)) break;
    }
    const auto piece = static_cast<std::uint32_t>(pieces_.size());
    if (join < batches_.size()) {
        Batch& batch = batches_[join];
        Piece& tail = pieces_[batch.tail];
        if (tail.first + tail.quads * 4 == firstVertex) {
            tail.quads += quads;  // follows on in the queue: the same piece
        } else {
            // This may move pieces_, so the tail reference is not used after it; the link is set
            // through the index instead.
            pieces_.push_back({firstVertex, quads, kNoPiece});
            pieces_[batch.tail].next = piece;
            batch.tail = piece;
        }
        batch.quads += quads;
        // One box around all the pieces also covers the gaps between them. That can refuse a join
        // that would have been possible, but cannot allow one that changes the picture.
        batch.bounds = {std::min(batch.bounds.x0, b.x0), std::min(batch.bounds.y0, b.y0),
                        std::max(batch.bounds.x1, b.x1), std::max(batch.bounds.y1, b.y1)};
        return;
    }
    // The new piece is both head and tail of its batch.
    pieces_.push_back({firstVertex, quads, kNoPiece});
    batches_.push_back({texture, blend, b, piece, piece, quads});
}

// SDL takes the vertices of a call as one contiguous array. A batch of one piece is drawn straight
// from vertices_; one with several is first copied together in link order, which keeps its drawing
// order.
void Renderer::flush() {
    for (const Batch& batch : batches_) {
        const Piece& head = pieces_[batch.head];
        if (head.next == kNoPiece) {
            drawBatch(batch.texture, batch.blend, vertices_.data() + head.first, batch.quads);
            continue;
        }
        batchVertices_.clear();
        for (std::uint32_t p = batch.head; p != kNoPiece; p = pieces_[p].next) {
            const Piece& piece = pieces_[p];
            batchVertices_.insert(batchVertices_.end(), vertices_.begin() + piece.first,
                                  vertices_.begin() + piece.first + piece.quads * 4);
        }
        drawBatch(batch.texture, batch.blend, batchVertices_.data(), batch.quads);
    }
    batches_.clear();
    pieces_.clear();
}

void Renderer::endFrame() {
    drawCalls_ = quadsDrawn_ = 0;
    // Indices are sorted instead of the larger entries. std::sort does not keep equal elements in
    // order, so seq settles ties: z values 1, 0, 1 run as entries 1, 0, 2.
    order_.resize(entries_.size());
    for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
        const Entry& ea = entries_[a];
        const Entry& eb = entries_[b];
        if (ea.z != eb.z) return ea.z < eb.z;
        return ea.seq < eb.seq;
    });
    executing_ = true;
    flush();
    for (std::uint32_t index : order_) {
        const Entry& e = entries_[index];
        if (e.kind == 0) {
            gather(e.first, e.count, textureHandle(static_cast<Texture2D*>(e.ptr)), e.blend);
            continue;
        }
        // A command may draw anything or change the scissor: what came before is drawn first.
        flush();
        if (e.kind == 1) {
            auto* command = static_cast<CustomCommand*>(e.ptr);
            if (command->func) command->func();
        } else {
            callbacks_[e.first]();
        }
    }
    // Quads after the last command, or all of them in a frame without commands, are still only
    // gathered at this point.
    flush();
    executing_ = false;
}

void Renderer::drawQuadsNow(Texture2D* texture, BlendFunc blend, const Quad* quads, std::size_t count) {
    if (count == 0) return;
    // Batches gathered earlier belong underneath, so they have to be drawn before this direct
    // call.
    flush();
    std::size_t first = vertices_.size();
    // Queue into the vertex store (no entry), then draw that range at once.
    std::size_t entriesBefore = entries_.size();
    addQuads(0, texture, blend, quads, count);
    entries_.resize(entriesBefore);
    // The address is taken only now because addQuads may have moved the vertex store while growing
    // it.
    drawBatch(textureHandle(texture), blend, vertices_.data() + first, count);
}

// The bars are painted on each present because SDL does not promise to keep the window's contents
// from one present to the next. The copy ignores alpha, so translucent frame pixels do not mix
// with what was there.
void Renderer::present() {
    flush();
    if (target_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        clearBars();
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        // Uses the target's own size, so the frame is copied pixel for pixel without scaling.
        const SDL_Rect place{frameInWindow_.x, frameInWindow_.y, targetW_, targetH_};
        SDL_RenderCopy(renderer_, target_, nullptr, &place);
        SDL_RenderPresent(renderer_);
        // Drawing and read-back after this go to the frame again, and the scissor lifted for the
        // copy is put back.
        SDL_SetRenderTarget(renderer_, target_);
        applyScissor();
    } else {
        SDL_RenderPresent(renderer_);
    }
}

void Renderer::clearBars() {
    // The frame is copied over its region without blending, so only the window outside it needs
    // painting: nothing when the frame fills the window, as it does unless resized to another shape.
    const Size window = getWindowPixelSize();
    const int ww = int(window.width), wh = int(window.height);
    const PixelRect& f = frameInWindow_;
    // Top and bottom bars span the whole window, left and right only the frame's height, so none
    // overlap. A frame 800 wide at x 100 in a 1000 x 600 window, as high as the window, leaves two
    // bars of 100 x 600; the empty ones are dropped below.
    const SDL_Rect bars[4] = {{0, 0, ww, f.y},
                              {0, f.y + targetH_, ww, wh - f.y - targetH_},
                              {0, f.y, f.x, targetH_},
                              {f.x + targetW_, f.y, ww - f.x - targetW_, targetH_}};
    SDL_Rect shown[4];
    int count = 0;
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) shown[count++] = bar;
    if (count == 0) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRects(renderer_, shown, count);
}

void Renderer::setScissorEnabled(bool enabled) {
    scissorEnabled_ = enabled;
    applyScissor();
}

// The rectangle is remembered even while the scissor is off and takes effect once it is enabled.
void Renderer::setScissorRect(const Rect& points) {
    scissorRect_ = points;
    applyScissor();
}

void Renderer::applyScissor() {
    // Gathered batches were meant for the old clip rectangle and must be drawn before it changes.
    flush();
    if (!scissorEnabled_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    Vec2 a = toPixels_.apply(scissorRect_.origin);
    Vec2 b = toPixels_.apply({scissorRect_.maxX(), scissorRect_.maxY()});
    // The y flip swaps top and bottom, hence min and max: design y 100 to 200 in a 600-pixel
    // output at scale 1 gives rows 400 to 500. Edges are rounded rather than sizes, so two
    // rectangles that share an edge meet without a gap.
    int x0 = int(std::lround(std::min(a.x, b.x)));
    int x1 = int(std::lround(std::max(a.x, b.x)));
    int y0 = int(std::lround(std::min(a.y, b.y)));
    int y1 = int(std::lround(std::max(a.y, b.y)));
    SDL_Rect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (clip.w == 0 || clip.h == 0) {
        // SDL treats an empty clip rectangle as "no clipping"; a one-pixel box outside the frame
        // clips everything instead.
        clip = SDL_Rect{-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(renderer_, &clip);
}

// SDL reads from whatever target is bound, so the frame target is bound for the read and the
// previous one restored afterwards, even on failure. Without a target the pixels come from the
// window.
std::vector<std::uint8_t> Renderer::readPixels(RowOrder order) const {
    std::vector<std::uint8_t> pixels;
    int w = targetW_ > 0 ? targetW_ : outputW_;
    int h = targetH_ > 0 ? targetH_ : outputH_;
    if (w <= 0 || h <= 0) return pixels;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    pixels.resize(std::size_t(w) * std::size_t(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) {
        logLine("Renderer: reading the frame failed: %s", SDL_GetError());
        pixels.clear();
    }
    if (target_) SDL_SetRenderTarget(renderer_, previous);
    if (!pixels.empty() && order == RowOrder::BottomFirst) {
        std::vector<std::uint8_t> row(std::size_t(w) * 4);
        // Swaps rows from the outside inwards through one spare row. With 5 rows, 0 and 4 then 1
        // and 3 change places, and the middle row stays.
        for (int y = 0; y < h / 2; ++y) {
            std::uint8_t* top = pixels.data() + std::size_t(y) * w * 4;
            std::uint8_t* bottom = pixels.data() + std::size_t(h - 1 - y) * w * 4;
            std::copy(top, top + row.size(), row.begin());
            std::copy(bottom, bottom + row.size(), top);
            std::copy(row.begin(), row.end(), bottom);
        }
    }
    return pixels;
}

// The size is chosen by the same rule as in readPixels, so it matches the number of bytes
// returned.
Image* Renderer::captureFrame() const {
    std::vector<std::uint8_t> pixels = readPixels(RowOrder::TopFirst);
    if (pixels.empty()) return nullptr;
    Image* image = Image::create();
    int w = targetW_ > 0 ? targetW_ : outputW_;
    int h = targetH_ > 0 ? targetH_ : outputH_;
    if (!image->initWithRawData(pixels.data(), pixels.size(), w, h, 8, true)) return nullptr;
    return image;
}

// Composes the picture from the frame and black bars instead of reading the window, so it does not
// depend on what the window holds after a present.
Image* Renderer::captureWindow() const {
    std::vector<std::uint8_t> frame = readPixels(RowOrder::TopFirst);
    if (frame.empty()) return nullptr;
    const int fw = targetW_ > 0 ? targetW_ : outputW_;
    const int fh = targetH_ > 0 ? targetH_ : outputH_;
    const Size window = getWindowPixelSize();
    // The window may have shrunk since the frame was drawn. The canvas is then widened to hold the
    // whole frame, which keeps the row copies below within bounds.
    const int ww = std::max(int(window.width), frameInWindow_.x + fw);
    const int wh = std::max(int(window.height), frameInWindow_.y + fh);
    std::vector<std::uint8_t> pixels(std::size_t(ww) * std::size_t(wh) * 4, 0);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // opaque black bars
    for (int y = 0; y < fh; ++y) {
        const std::uint8_t* from = frame.data() + std::size_t(y) * std::size_t(fw) * 4;
        // Skips the rows above the frame and the bar to its left. For a frame at (100, 0) in a
        // canvas 1000 wide, row 2 starts at pixel 2 × 1000 + 100 = 2100, byte 8400.
        std::uint8_t* to = pixels.data() + (std::size_t(frameInWindow_.y + y) * std::size_t(ww) + std::size_t(frameInWindow_.x)) * 4;
        std::copy(from, from + std::size_t(fw) * 4, to);
    }
    Image* image = Image::create();
    if (!image->initWithRawData(pixels.data(), pixels.size(), ww, wh, 8, true)) return nullptr;
    return image;
}

}  // namespace engine
