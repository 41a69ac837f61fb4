#pragma once
// The guaranteed white route of a parkour board.
//
// `parkour_node_board::make_white` lays a graph of lane segments: 96 main nodes at growing
// distances, joined pair by pair by detours, forks and zig-zags, so that a runner stepping one
// lane sideways wherever two segments of neighbouring lanes overlap can follow it from y = 0 to
// the last main node. The graph is then flattened into a sorted list of white `parkour_chess`
// segments, from which the board generator builds the obstacles.
//
// Board coordinates: lanes 0 to 3, y upward in board units, 28.35 units to the metre.

#include <cstddef>
#include <memory>
#include <vector>

#include "game/parkour/parkour_chess.h"

/// One lane segment of the route graph. Successor links go up the board: `c` one lane lower
/// (lane - 1), `d` one lane higher (lane + 1). `a` is the predecessor whose `d` link reaches this
/// node, `b` the one whose `c` link does. A zig-zag may join two segments of one lane; it keeps
/// the slot of the side it replaced, and everything that walks the graph follows both slots alike.
struct parkour_node {
    parkour_node* a = nullptr;
    parkour_node* b = nullptr;
    parkour_node* c = nullptr;
    parkour_node* d = nullptr;
    float y0 = 0;   ///< bottom
    float y1 = 0;   ///< top
    float y = 0;    ///< centre, (y0 + y1) / 2 wherever a generation step sets the node
    float h = 0;    ///< length, y1 - y0, likewise
    int lane = 0;
    bool pooled = false;  ///< cache bookkeeping: the node sits on the free list

    /// Sets y0 and y1 and recomputes the centre and the length.
    void set(float y0_, float y1_);
    /// Recomputes the centre and the length from y0 and y1.
    void settle();
};

/// A pool of zeroed nodes, allocated 128 at a time; blocks live until the cache is destroyed.
class parkour_node_cache {
public:
    static constexpr std::size_t kBlock = 128;

    /// A zeroed node from the free list (a new block of 128 is allocated when it is empty).
    parkour_node* call();
    /// Zeroes `node` and puts it back on the free list.
    void give(parkour_node* node);
    /// Blocks allocated so far.
    std::size_t blocks() const { return _blocks.size(); }
    /// Nodes handed out and not given back.
    std::size_t in_use() const { return _blocks.size() * kBlock - _free.size(); }

private:
    std::vector<std::unique_ptr<parkour_node[]>> _blocks;
    std::vector<parkour_node*> _free;
};

class parkour_node_board {
public:
    static constexpr int kMainNodes = 96;
    static constexpr float kRootY = 1960;
    /// Pairs whose second main node ends above this height (1000 m) get zig-zags.
    static constexpr float kRefineFrom = 28350;

    parkour_node_board();
    ~parkour_node_board();
    parkour_node_board(const parkour_node_board&) = delete;
    parkour_node_board& operator=(const parkour_node_board&) = delete;

    /// Lays the route graph and fills `white()`, on a fresh or cleared board.
    void make_white();
    /// Gives the whole route back to the node cache and empties the lists (keeping their room),
    /// so that the next make_white builds a new route without allocating.
    void clear();

    /// Frees `node` and everything its `a` and `b` links reach (each node once), back to the cache.
    void freeNodeP(parkour_node* node);
    /// Frees `node` and everything its `c` and `d` links reach (each node once), back to the cache.
    void freeNodeC(parkour_node* node);

    /// The white segments, sorted by the segment order, one per (integer bottom, top, lane).
    const std::vector<parkour_chess>& white() const { return _white; }
    /// The start of the route (lane 1 or 2, from y = 0).
    const parkour_node* root() const { return _root; }
    /// The 96 main nodes in order of distance.
    const std::vector<parkour_node*>& main_nodes() const { return _main; }
    /// The node cache (for its block count).
    const parkour_node_cache& cache() const { return _cache; }

private:
    parkour_node* make(int lane);
    void link(parkour_node* from, parkour_node* to);
    void connect(parkour_node* prev, parkour_node* cur);
    void connect_outer_same_lane(parkour_node* prev, parkour_node* cur, float a, float b);
    void connect_fork(parkour_node* prev, parkour_node* cur, float a, float b);
    void connect_one_apart(parkour_node* prev, parkour_node* cur, float a, float b);
    void connect_two_apart(parkour_node* prev, parkour_node* cur, float a, float b);
    void connect_three_apart(parkour_node* prev, parkour_node* cur, float a, float b);
    void refine(parkour_node* node, const parkour_node* stop);
    void zig_zag(parkour_node* node, parkour_node* next, bool via_d, float ov);
    void flatten(parkour_node* from, const parkour_node* stop);
    void free_walk(parkour_node* node, bool predecessors);
    void unlink_all(parkour_node* node);

    parkour_node_cache _cache;
    parkour_node* _root = nullptr;
    std::vector<parkour_node*> _main;
    std::vector<parkour_chess> _white;
    std::vector<parkour_chess> _whiteScratch;  // the white list's sort, reused
    std::vector<parkour_node*> _stack;  // walk stack, reused
};

/// The lane (0 to 3) of the next main node. Process-wide: it remembers the last 20 picks across
/// boards and games and, once it holds 20, prefers a lane that came up less than three times.
int __get_rand_pos_id();
