#include "game/parkour/parkour_node.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <numbers>

#include "game/parkour/kept_sort.h"
#include "kora/hRand.h"

using __kora__::h_rand;
using __kora__::h_rand_0_1;
using __kora__::r_mode;

namespace {

// A fresh draw from 0 to 1.
float r() { return h_rand_0_1(); }
// lo + (hi - lo) * r: a value between the two ends, whichever is larger.
float RB(float lo, float hi) { return lo + (hi - lo) * r(); }
// The same in double precision.
float RBd(double lo, double hi) { return static_cast<float>(lo + (hi - lo) * static_cast<double>(r())); }
// amplitude * sin(4 pi r), computed in double precision.
float wave(float amplitude) { return static_cast<float>(amplitude * std::sin(4.0 * std::numbers::pi * static_cast<double>(r()))); }

constexpr float kPairMargin = 220;   // a pair's route runs between centre + 220 and centre - 220
constexpr float kMainLength = 1080;  // a main node's length before the pair steps cut it
constexpr float kLastTop = 640;      // the last main node ends this far above its centre

}  // namespace

void parkour_node::set(float y0_, float y1_) {
    y0 = y0_;
    y1 = y1_;
    settle();
}

void parkour_node::settle() {
    y = (y0 + y1) * 0.5f;
    h = y1 - y0;
}

// ---------------------------------------------------------------------------------------------
// Cache

parkour_node* parkour_node_cache::call() {
    if (_free.empty()) {
        if (_blocks.capacity() == 0) _blocks.reserve(8);
        _blocks.emplace_back(new parkour_node[kBlock]());
        parkour_node* block = _blocks.back().get();
        _free.reserve(kBlock);
        for (std::size_t i = kBlock; i-- > 0;) {
            block[i].pooled = true;
            _free.push_back(&block[i]);
        }
    }
    parkour_node* node = _free.back();
    _free.pop_back();
    *node = parkour_node{};
    return node;
}

void parkour_node_cache::give(parkour_node* node) {
    if (!node || node->pooled) return;
    *node = parkour_node{};
    node->pooled = true;
    _free.push_back(node);
}

// ---------------------------------------------------------------------------------------------
// Lane picker

int __get_rand_pos_id() {
    // The last picks; `oldest` and `next` are 5-bit positions in the 32-entry ring.
    static std::uint8_t ring[32];
    static unsigned oldest = 0, next = 0;
    constexpr unsigned kMask = 31;

    int result = -1;
    if (((next - oldest) & kMask) >= 20) {
        int count[4] = {0, 0, 0, 0};
        for (unsigned i = oldest; i != next; i = (i + 1) & kMask) ++count[ring[i] & 3];
        oldest = (oldest + 1) & kMask;
        int least = 0;
        for (int lane = 1; lane < 4; ++lane)
            if (count[lane] < count[least]) least = lane;
        if (count[least] < 3) result = least;
        else if (count[least] == 3 && h_rand_0_1() >= 0.7f) result = least;
    }
    if (result < 0) result = h_rand() % 4;
    ring[next] = static_cast<std::uint8_t>(result);
    next = (next + 1) & kMask;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Board

parkour_node_board::parkour_node_board() {
    _main.reserve(kMainNodes);
    _stack.reserve(64);
}

parkour_node_board::~parkour_node_board() { clear(); }

void parkour_node_board::clear() {
    // The route hangs off the root: its predecessor side is empty, its successor side is the
    // whole graph. Freeing walks each node once, so shared nodes of forks are freed once.
    if (_root) {
        freeNodeP(_root->a);
        freeNodeP(_root->b);
        freeNodeC(_root);
    }
    _root = nullptr;
    _main.clear();
    _white.clear();
}

parkour_node* parkour_node_board::make(int lane) {
    parkour_node* node = _cache.call();
    node->lane = lane;
    return node;
}

void parkour_node_board::link(parkour_node* from, parkour_node* to) {
    if (to->lane == from->lane - 1) {
        from->c = to;
        to->b = from;
    } else if (to->lane == from->lane + 1) {
        from->d = to;
        to->a = from;
    }
}

void parkour_node_board::make_white() {
    // 1. The root, in one of the two middle lanes.
    _root = make(r() > 0.5f ? 1 : 2);
    _root->y = kRootY;

    // 2. Main nodes at growing distances: steps of 6600 down to 3750 units, each jittered by up
    // to an eighth of its step.
    float accumulator = kRootY;
    for (int i = 0; i < kMainNodes; ++i) {
        const int n = 6600 - 30 * i;
        accumulator += static_cast<float>(n);
        parkour_node* node = _cache.call();
        node->y = accumulator + (static_cast<float>(n) / 4.0f) * (0.5f - r());
        node->h = kMainLength;
        node->y0 = node->y - kMainLength / 2;
        node->y1 = node->y + kMainLength / 2;
        node->lane = __get_rand_pos_id();
        _main.push_back(node);
    }
    _root->y0 = 0;

    // 3. Join each pair of consecutive main nodes.
    parkour_node* prev = _root;
    for (parkour_node* cur : _main) {
        connect(prev, cur);
        prev = cur;
    }

    // 4. The last main node.
    _main.back()->y1 = _main.back()->y + kLastTop;

    // 5. Zig-zags beyond the first kilometre.
    prev = _root;
    for (parkour_node* cur : _main) {
        if (cur->y1 > kRefineFrom) refine(prev, cur);
        prev = cur;
    }

    // 6. Flatten the graph pair by pair.
    _root->y0 = 0;
    _white.clear();
    _white.reserve(640);
    prev = _root;
    for (parkour_node* cur : _main) {
        flatten(prev, cur);
        prev = cur;
    }

    // 7. Open the start: the outer lanes and the root's mirror lane are white from y = 0.
    _white.emplace_back(0, 0.0f, 1280 + 100 * r(), parkour_chess::st_white);
    _white.emplace_back(3, 0.0f, 1480 + 100 * r(), parkour_chess::st_white);
    _white.emplace_back(3 - _root->lane, 0.0f, kRootY, parkour_chess::st_white);

    // 8. Sorted, one segment per (integer bottom, integer top, lane); the first one seen stays.
    kept_stable_sort(_white, _whiteScratch, std::less<parkour_chess>());
    auto same = [](const parkour_chess& x, const parkour_chess& y) { return !(x < y) && !(y < x); };
    _white.erase(std::unique(_white.begin(), _white.end(), same), _white.end());
}

void parkour_node_board::connect(parkour_node* prev, parkour_node* cur) {
    const float a = prev->y + kPairMargin;
    const float b = cur->y - kPairMargin;
    const int apart = std::abs(cur->lane - prev->lane);
    if (apart == 0 && (prev->lane == 0 || prev->lane == 3)) connect_outer_same_lane(prev, cur, a, b);
    else if (apart == 0) connect_fork(prev, cur, a, b);
    else if (apart == 1) connect_one_apart(prev, cur, a, b);
    else if (apart == 2) connect_two_apart(prev, cur, a, b);
    else connect_three_apart(prev, cur, a, b);
}

// Same outer lane: a detour two lanes inwards and back (X, Y, Z).
void parkour_node_board::connect_outer_same_lane(parkour_node* prev, parkour_node* cur, float a, float b) {
    const float gap = b - a;
    const int in = prev->lane == 0 ? 1 : -1;
    parkour_node* X = make(prev->lane + in);
    parkour_node* Y = make(prev->lane + 2 * in);
    parkour_node* Z = make(prev->lane + in);
    const float m = 0.2f * gap;
    const float J = 0.3f * (m - 460);
    X->y0 = a + RB(0, J);
    prev->y1 = a + m + RB(-J, J);
    Y->y0 = a + m + RB(-J, J);
    X->y1 = a + 0.4f * gap + RB(-J, J);
    Z->y0 = a + 0.6f * gap + RB(-J, J);
    cur->y0 = a + 0.8f * gap + RB(-J, J);
    Y->y1 = a + 0.8f * gap + RB(-J, J);
    Z->y1 = b - J * r();
    X->settle();
    Y->settle();
    Z->settle();
    link(prev, X);
    link(X, Y);
    link(Y, Z);
    link(Z, cur);
}

// Same middle lane: a fork through both neighbouring lanes.
void parkour_node_board::connect_fork(parkour_node* prev, parkour_node* cur, float a, float b) {
    const float gap = b - a;
    parkour_node* P = make(prev->lane - 1);
    parkour_node* Q = make(prev->lane + 1);
    prev->y1 = a + RB(700, gap / 2 - 300);
    cur->y0 = b - RB(700, gap / 2 - 300);
    P->y0 = RB(a + 300, prev->y1 - 400);
    Q->y0 = RB(a + 300, prev->y1 - 400);
    P->y1 = RB(cur->y0 + 400, b - 300);
    Q->y1 = RB(cur->y0 + 400, b - 300);
    P->settle();
    Q->settle();
    link(prev, P);
    link(prev, Q);
    link(P, cur);
    link(Q, cur);
}

// Neighbouring lanes: up to two detours, one that first steps away from the target lane and
// one that overshoots it, each where its lanes exist.
void parkour_node_board::connect_one_apart(parkour_node* prev, parkour_node* cur, float a, float b) {
    const float gap = b - a;
    const float q = gap / 4;
    const float A = (q - 460) / 2;
    const int L = prev->lane;
    const int toward = cur->lane - L;  // +1 right, -1 left
    prev->y1 = a + q + wave(A);
    cur->y0 = b - q + wave(A);

    // Away from the target lane first, then back through L.
    if (L - toward >= 0 && L - toward <= 3) {
        parkour_node* N1 = make(L - toward);
        parkour_node* N2 = make(L);
        N1->set(a + A * r(), a + 0.75f * gap + wave(A));
        N2->set(a + 0.5f * gap + wave(A), b - A * r());
        link(prev, N1);
        link(N1, N2);
        link(N2, cur);
    }
    // Past the target lane, then back into it.
    if (cur->lane + toward >= 0 && cur->lane + toward <= 3) {
        parkour_node* P = make(cur->lane);
        parkour_node* Q = make(cur->lane + toward);
        P->set(a + A * r(), a + 0.5f * gap + wave(A));
        Q->set(a + q + wave(A), b - A * r());
        link(prev, P);
        link(P, Q);
        link(Q, cur);
    }
}

// Two lanes apart: one node in the lane between.
void parkour_node_board::connect_two_apart(parkour_node* prev, parkour_node* cur, float a, float b) {
    const float q = (b - a) / 4;
    parkour_node* M = make((prev->lane + cur->lane) / 2);
    M->y0 = a + RB(120, q - 200);
    prev->y1 = a + q + static_cast<float>(r_mode(200, q));
    cur->y0 = b - q - static_cast<float>(r_mode(200, q));
    M->y1 = b - RB(120, q - 200);
    M->settle();
    link(prev, M);
    link(M, cur);
}

// Lanes 0 and 3: two nodes in the lanes between, at a third and two thirds of the way.
void parkour_node_board::connect_three_apart(parkour_node* prev, parkour_node* cur, float a, float b) {
    const float step = (b - a) / 3;
    const bool wide = step > 460;
    if (wide) {
        prev->y1 = a + step / 2 + static_cast<float>(r_mode(200, step * r() / 2));
        cur->y0 = b - (step / 2 + static_cast<float>(r_mode(200, step * r() / 2)));
    } else {
        prev->y1 = a + step;
        cur->y0 = b - step;
    }
    const int toward = cur->lane > prev->lane ? 1 : -1;
    parkour_node* from = prev;
    for (int k = 1; k <= 2; ++k) {
        parkour_node* N = make(prev->lane + k * toward);
        const float y = a + static_cast<float>(k) * step;
        const float h = wide ? RBd(1.5 * step + 200, 2.0 * step) : 2 * step;
        N->set(y - h / 2, y + h / 2);
        link(from, N);
        from = N;
    }
    link(from, cur);
}

// Gives long single steps between neighbouring lanes a zig-zag, so that the route asks for a
// few more lane changes the farther the runner gets.
void parkour_node_board::refine(parkour_node* node, const parkour_node* stop) {
    if (node->c && node->d) {
        if (node->c != stop) refine(node->c, stop);
        if (node->d != stop) refine(node->d, stop);
        return;
    }
    if (!node->c && !node->d) return;
    const bool via_d = node->c == nullptr;
    parkour_node* X = via_d ? node->d : node->c;
    const float ov = std::min(node->y1, X->y1) - std::max(node->y0, X->y0);
    const parkour_node* second = via_d ? X->b : X->a;
    if (ov >= 970 && !second) {
        zig_zag(node, X, via_d, ov);
        return;
    }
    if (X != stop) refine(X, stop);
}

void parkour_node_board::zig_zag(parkour_node* node, parkour_node* X, bool via_d, float ov) {
    // The new chain keeps the slot that joined `node` to X: node -> ... -> X.
    auto join = [via_d](parkour_node* from, parkour_node* to) {
        if (via_d) {
            from->d = to;
            to->a = from;
        } else {
            from->c = to;
            to->b = from;
        }
    };
    if (ov > 1700) {
        // node, B (X's lane), A (node's lane), X, each overlapping the next by 5/19 of ov.
        const float base = std::max(node->y0, X->y0);
        parkour_node* B = make(X->lane);
        parkour_node* A = make(node->lane);
        node->y1 = base + ov * 5 / 19;
        B->set(base, base + ov * 12 / 19);
        A->set(base + ov * 7 / 19, base + ov);
        X->y0 = base + ov * 14 / 19;
        node->settle();
        X->settle();
        join(node, B);
        link(B, A);
        join(A, X);
        return;
    }
    parkour_node* A;
    if (r() <= 0.5f) {
        // A short visit to X's lane, back to the node's lane, and over to X later.
        A = make(X->lane);
        A->set(X->y0, RB(X->y0 + 240, node->y1 - 600));
        X->y0 = RB(A->y1 + 240, node->y1 - 400);
        X->settle();
    } else {
        // Over to X early, a short visit back to the node's lane, and over to X again.
        A = make(node->lane);
        A->set(RB(X->y0 + 600, node->y1 - 240), node->y1);
        node->y1 = RB(X->y0 + 400, A->y0 - 240);
        node->settle();
    }
    join(node, A);
    join(A, X);
}

void parkour_node_board::flatten(parkour_node* node, const parkour_node* stop) {
    _white.emplace_back(node->lane, node->y0, node->y1, parkour_chess::st_white);
    if (node == stop) return;
    if (node->c) flatten(node->c, stop);
    if (node->d) flatten(node->d, stop);
}

// ---------------------------------------------------------------------------------------------
// Freeing

void parkour_node_board::freeNodeP(parkour_node* node) { free_walk(node, true); }

void parkour_node_board::freeNodeC(parkour_node* node) { free_walk(node, false); }

void parkour_node_board::free_walk(parkour_node* node, bool predecessors) {
    if (!node) return;
    _stack.clear();
    _stack.push_back(node);
    while (!_stack.empty()) {
        parkour_node* n = _stack.back();
        _stack.pop_back();
        if (n->pooled) continue;  // reached a second time through a fork
        parkour_node* first = predecessors ? n->a : n->c;
        parkour_node* second = predecessors ? n->b : n->d;
        if (first) _stack.push_back(first);
        if (second) _stack.push_back(second);
        unlink_all(n);
        if (n == _root) _root = nullptr;
        _cache.give(n);
    }
}

// Clears every link of n's neighbours that points back at n, so nothing left on the board
// refers to a node that went back to the cache.
void parkour_node_board::unlink_all(parkour_node* n) {
    for (parkour_node* other : {n->a, n->b, n->c, n->d}) {
        if (!other) continue;
        for (parkour_node** slot : {&other->a, &other->b, &other->c, &other->d})
            if (*slot == n) *slot = nullptr;
    }
}
