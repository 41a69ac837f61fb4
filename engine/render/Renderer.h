#pragma once
// The frame's drawing. Nodes queue render commands while the scene is visited; at the end of the
// frame the renderer orders them by global z-order (then by the order they were queued, which is
// scene order) and executes them on SDL's renderer. Everything a node hands over is in design
// units (y up); the renderer maps design units to pixels through the GL view.
//
// The frame is drawn into an off-screen target of the frame's size and copied to the window on
// present, so the last frame can be read back at any time between frames. The frame fills the
// window unless a frame region says where in the window it lies; plain bars fill the rest.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/BlendFunc.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class GLView;
class Image;
class Texture2D;

/// One corner of a quad: position in design units (world space), colour (tint and opacity,
/// multiplied with the texture), texture coordinate (0..1 across the texture).
struct QuadVertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
};

/// Four corners: bottom-left, bottom-right, top-left, top-right (two triangles).
struct Quad {
    QuadVertex bl, br, tl, tr;
};

/// A command whose work is a callback run in its place in the frame's order. A node keeps one
/// as a member and queues it every frame, so queueing allocates nothing.
class CustomCommand {
public:
    CustomCommand() = default;
    explicit CustomCommand(std::function<void()> f) : func(std::move(f)) {}
    std::function<void()> func;
};

class Renderer {
public:
    /// Which row comes first in read-back pixels.
    enum class RowOrder { TopFirst, BottomFirst };

    /// A renderer on `window` (not owned): SDL's GLES2 back end when it is available, else
    /// SDL's default choice (reported once). Null when SDL cannot make any renderer.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window);
    /// A renderer on a hidden window of `width` x `height` pixels that it owns (headless runs
    /// and tests, with SDL_VIDEODRIVER=offscreen). Initialises SDL's video when needed.
    static std::unique_ptr<Renderer> createOffscreen(int width, int height);

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* getSDLRenderer() const { return renderer_; }
    SDL_Window* getWindow() const { return window_; }
    /// SDL's name of the back end ("opengles2", "software", ...).
    const std::string& getBackendName() const { return backend_; }
    /// The frame's size in pixels: the frame region's, or the window's drawable size when no
    /// region is set. Read-back pixels have this size.
    Size getOutputSize() const;
    /// The window's drawable size in real pixels (more than its size in screen points on a
    /// high-density screen), followed at once after every resize.
    Size getWindowPixelSize() const;
    /// Where the frame lies in the window, in pixels from the top-left corner of the drawable
    /// (kept inside it); outside it the window shows black bars. A zero size (the default)
    /// means the whole window, whatever its size.
    void setFrameRegion(const Rect& pixels);
    /// The frame's place in the window now (the whole drawable by default).
    Rect getFrameRegion() const;
    /// Resizes the owned hidden window (offscreen renderers only; others follow their window).
    void setOffscreenSize(int width, int height);

    /// The GL view that maps design units to pixels (not retained; null = one unit per pixel).
    void setGLView(GLView* view);
    GLView* getGLView() const { return view_; }
    void setClearColor(Color4B color) { clearColor_ = color; }
    Color4B getClearColor() const { return clearColor_; }

    /// Makes this the scene runner's renderer: every frame begins and presents here and the
    /// mapping follows the runner's GL view. Undone by detachFromSceneRunner or destruction.
    void attachToSceneRunner();
    void detachFromSceneRunner();

    /// Starts a frame: clears it and empties the command queue.
    void beginFrame();
    /// Queues `count` quads. A null texture draws plain colour.
    void addQuads(float globalZ, Texture2D* texture, BlendFunc blend, const Quad* quads, std::size_t count);
    /// Queues a command kept by the caller; it must live until endFrame.
    void addCommand(float globalZ, CustomCommand* command);
    /// Queues a callback (convenient, but may allocate; nodes use addCommand).
    void addCallback(float globalZ, std::function<void()> callback);
    /// Orders and executes the queued commands into the frame.
    void endFrame();
    /// Shows the frame on the window.
    void present();
    /// Whether a frame is being executed (custom commands run then).
    bool isExecuting() const { return executing_; }

    /// Draws quads at once, outside the queue (for custom commands while they run).
    void drawQuadsNow(Texture2D* texture, BlendFunc blend, const Quad* quads, std::size_t count);

    /// The scissor test; its rectangle is in design units (world space).
    void setScissorEnabled(bool enabled);
    bool isScissorEnabled() const { return scissorEnabled_; }
    void setScissorRect(const Rect& points);
    Rect getScissorRect() const { return scissorRect_; }

    /// The last drawn frame as RGBA bytes (4 per pixel, rows of the output width). Empty when
    /// reading fails (reported once).
    std::vector<std::uint8_t> readPixels(RowOrder order = RowOrder::TopFirst) const;
    /// The same as an image (rows top first); autoreleased, null on failure.
    Image* captureFrame() const;
    /// The window as it shows: the last frame in its region and the bars around it (rows top
    /// first); autoreleased, null on failure.
    Image* captureWindow() const;

    /// A point in design units on the frame in pixels (y down).
    Vec2 pointToPixel(Vec2 design) const { return toPixels_.apply(design); }
    /// Pixels per design unit along x and y.
    Vec2 getPixelScale() const { return {toPixels_.a, -toPixels_.d}; }

    /// Statistics of the last executed frame.
    std::size_t getDrawCallCount() const { return drawCalls_; }
    std::size_t getQuadCount() const { return quadsDrawn_; }

    /// The renderer that is drawing now (the one that most recently began a frame), or null.
    static Renderer* current();
    /// Whether a renderer with this id still exists (textures use it before freeing uploads).
    static bool isAlive(std::uint64_t id);
    std::uint64_t getId() const { return id_; }

private:
    Renderer(SDL_Window* window, SDL_Renderer* renderer, bool ownsWindow);
    struct PixelRect {
        int x, y, w, h;
    };
    PixelRect frameRect() const;
    void updateMapping();
    bool ensureTarget();
    SDL_Texture* textureHandle(Texture2D* texture);
    /// Draws the batches gathered so far, in their order.
    void flush();
    void drawBatch(SDL_Texture* texture, BlendFunc blend, const void* vertices, std::size_t quads);
    /// Adds a queued entry of quads to the gathered batches (see endFrame).
    void gather(std::uint32_t firstVertex, std::uint32_t quads, SDL_Texture* texture, BlendFunc blend);
    void applyScissor();
    /// Paints the window black outside the frame's region (while the window is the target).
    void clearBars();

    struct Entry {
        float z;
        std::uint32_t seq;
        std::uint8_t kind;  // 0 quads, 1 command, 2 callback
        BlendFunc blend;
        std::uint32_t first;  // quads: first vertex; callback: index
        std::uint32_t count;  // quads: quad count
        void* ptr;            // quads: texture; command: CustomCommand*
    };

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool ownsWindow_ = false;
    std::string backend_;
    std::uint64_t id_ = 0;
    GLView* view_ = nullptr;
    bool attached_ = false;
    Color4B clearColor_{0, 0, 0, 255};
    AffineTransform toPixels_;
    int outputW_ = 0, outputH_ = 0;  // the frame
    PixelRect frameInWindow_{0, 0, 0, 0};
    Rect requestedRegion_;

    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    SDL_Texture* white_ = nullptr;

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> order_;
    struct PixelVertex {  // the layout of SDL_Vertex
        float x, y;
        std::uint8_t r, g, b, a;
        float u, v;
    };
    std::vector<PixelVertex> vertices_;
    std::vector<int> indices_;          // the quad index pattern, grown as needed
    std::vector<std::function<void()>> callbacks_;
    bool executing_ = false;

    // The batches gathered while executing, not drawn yet: each draws its pieces (runs of
    // queued vertices, linked in drawing order) in one call.
    struct Bounds {
        float x0, y0, x1, y1;  // pixels
    };
    struct Batch {
        SDL_Texture* texture;
        BlendFunc blend;
        Bounds bounds;
        std::uint32_t head, tail;  // pieces
        std::uint32_t quads;
    };
    struct Piece {
        std::uint32_t first, quads;  // vertices_ range
        std::uint32_t next;          // the batch's next piece, or kNoPiece
    };
    static constexpr std::uint32_t kNoPiece = 0xFFFFFFFFu;
    std::vector<Batch> batches_;
    std::vector<Piece> pieces_;
    std::vector<PixelVertex> batchVertices_;  // a batch of several pieces, made contiguous

    bool scissorEnabled_ = false;
    Rect scissorRect_;

    std::size_t drawCalls_ = 0, quadsDrawn_ = 0;
};

}  // namespace engine
