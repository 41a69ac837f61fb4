#include "game/parkour/parkou_chessboard.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "game/parkour/kept_sort.h"
#include "kora/hRand.h"

using __kora__::h_rand;
using __kora__::h_rand_0_1;

namespace {

constexpr float kTouch = 36;         // tiles closer than this count as touching
constexpr float kMergeWhite = 60;    // white segments of one lane closer than this merge
constexpr float kFreeWayMin = 96;    // an obstacle this close after the previous one is dropped
constexpr int kSingleTileBelow = 645;
constexpr float kLongHole = 640;

// Acceptance limits of a tile count p > k (k = 1..10) for the tile length measure u.
constexpr float kTileLimit[10] = {240, 280, 320, 360, 400, 430, 460, 480, 520, 600};

bool accept_tile_count(int p, float u) {
    if (u < 240 || p >= 12) return true;
    const int k = std::min(p - 1, 10);  // the limits grow with k: the largest k < p decides
    return k >= 1 && u < kTileLimit[k - 1];
}

float overlap(const parkour_chess& x, const parkour_chess& y) {
    return std::min(x.y1, y.y1) - std::max(x.y0, y.y0);
}

bool contains(const parkour_chess& t, float y) { return t.y0 <= y && y <= t.y1; }

}  // namespace

parkou_chessboard::parkou_chessboard() {
    _white.reserve(640);
    for (auto& lane : _tiles) lane.reserve(1024);
    for (auto& lane : _whiteLanes) lane.reserve(256);
    _sorted.reserve(1024);
    _freeWays.reserve(512);
}

float parkou_chessboard::__getMindy(int m, float* out) {
    float v;
    switch (m / 1000) {
        case 0: v = 820 - 0.12f * static_cast<float>(m); break;
        case 1:
        case 2: v = 700 - 0.05f * static_cast<float>(m - 1000); break;
        case 3:
        case 4:
        case 5: v = 600 - 0.03f * static_cast<float>(m - 3000); break;
        default: v = std::max(360.0f, 510 - 0.02f * (static_cast<float>(m) - 6000)); break;
    }
    if (out) *out = v;
    return v;
}

void parkou_chessboard::sortData(std::vector<parkour_chess*>& list) {
    static std::vector<parkour_chess*> scratch;  // main thread only, as the whole board
    kept_stable_sort(list, scratch, [](const parkour_chess* x, const parkour_chess* y) { return *x < *y; });
}

void parkou_chessboard::makeGameData(parkour_chess_set& out) {
    _route.clear();
    _route.make_white();
    _white.assign(_route.white().begin(), _route.white().end());
    makeListShow();
    placeObstacles(out);
}

void parkou_chessboard::makeListShow() {
    buildTiles();
    shapeTiles();
}

void parkou_chessboard::placeObstacles(parkour_chess_set& out) {
    for (int lane = 0; lane < kLanes; ++lane) place_obstacles(lane, out);
}

void parkou_chessboard::buildTiles() {
    deal_white();
    for (int lane = 0; lane < kLanes; ++lane) fill_lane(lane);
}

void parkou_chessboard::shapeTiles() {
    // Outer lanes first, each opening its inner neighbour where both would block.
    alternate(0);
    open_neighbour(0, 1);
    alternate(3);
    open_neighbour(3, 2);
    for (int lane = 0; lane < kLanes; ++lane) alternate(lane);
    open_middle(1, 0, 2);
    open_middle(2, 1, 3);
    for (int lane = 0; lane < kLanes; ++lane) join_overlaps(lane);
    for (int lane = 0; lane < kLanes; ++lane) final_pass(lane);
}

void parkou_chessboard::deal_white() {
    kept_stable_sort(_white, _whiteScratch, std::less<parkour_chess>());
    for (auto& lane : _whiteLanes) lane.clear();
    for (const parkour_chess& w : _white) {
        if (w.lane < 0 || w.lane >= kLanes) continue;
        auto& lane = _whiteLanes[w.lane];
        if (!lane.empty() && w.y0 - lane.back().y1 < kMergeWhite) {
            const float bottom = lane.back().y0;
            lane.back() = w;
            lane.back().setPosSy(bottom, w.y1);
        } else {
            lane.push_back(w);
        }
    }
}

// Fills the stretches between consecutive white segments of a lane with tiles; the stretch
// between the last two white segments stays open.
void parkou_chessboard::fill_lane(int lane) {
    auto& tiles = _tiles[lane];
    tiles.clear();
    const auto& white = _whiteLanes[lane];
    for (std::size_t i = 0; i + 2 < white.size(); ++i) {
        const float from = white[i].y1, to = white[i + 1].y0;
        const float g = to - from;
        const int metres = static_cast<int>(from / parkour_chess::__unit_per_metre);
        const int least = std::max(kSingleTileBelow, static_cast<int>(__getMindy(metres)));
        int p = 1;
        if (g >= static_cast<float>(least)) {
            const int n = std::max(1, static_cast<int>(g / 320));
            do {
                p = 1 + h_rand() % n;
            } while (!accept_tile_count(p, g / static_cast<float>(3 * p - 1)));
        }
        const float length = g / static_cast<float>(p);
        for (int k = 0; k < p; ++k) {
            const float y0 = from + length * static_cast<float>(k);
            const float y1 = k == p - 1 ? to : from + length * static_cast<float>(k + 1);
            tiles.emplace_back(lane, y0, y1, parkour_chess::st_obstacle);
        }
    }
}

// Runs of touching tiles become tile, hole, tile, ...; the last tile of a run is mostly folded
// into the one before it.
bool parkou_chessboard::alternate_at(int lane, std::size_t i) {
    auto& t = _tiles[lane];
    parkour_chess& T = t[i];
    parkour_chess& P = t[i - 1];
    const parkour_chess& N = t[i + 1];
    if (T.state != parkour_chess::st_obstacle) return false;
    if (T.y0 >= P.y1 + kTouch) return false;
    if (N.y0 >= T.y1 + kTouch) {
        if (P.state != parkour_chess::st_obstacle) return false;
        const float border = 0.2f * T.y0 + 0.8f * T.y1;
        P.setPosSy(P.y0, border);
        T.setPosSy(border, T.y1);
        T.state = parkour_chess::st_hole;
        return true;
    }
    if (P.state == parkour_chess::st_obstacle && N.state == parkour_chess::st_obstacle) {
        T.state = parkour_chess::st_hole;
        return true;
    }
    return false;
}

void parkou_chessboard::alternate(int lane) {
    for (std::size_t i = 1; i + 1 < _tiles[lane].size(); ++i) alternate_at(lane, i);
}

// The tile of `lane` at height y: the one containing it, else the nearer of the two around it
// (the upper one on a tie), clamped to the first and the last. -1 for an empty lane.
int parkou_chessboard::lookup(int lane, float y) const {
    const auto& t = _tiles[lane];
    if (t.empty()) return -1;
    auto it = std::upper_bound(t.begin(), t.end(), y, [](float v, const parkour_chess& c) { return v < c.y0; });
    if (it == t.begin()) return 0;
    const int i = static_cast<int>(it - t.begin()) - 1;
    if (t[i].y1 >= y || i + 1 == static_cast<int>(t.size())) return i;
    return (y - t[i].y1) < (t[i + 1].y0 - y) ? i : i + 1;
}

// Where an outer-lane obstacle faces a run of obstacles in its neighbour lane, some of those
// become holes so the two lanes never wall off together.
void parkou_chessboard::open_neighbour(int lane, int neighbour) {
    auto& nl = _tiles[neighbour];
    const int last = static_cast<int>(nl.size()) - 1;
    auto open = [&](int k) {
        if (k <= 0 || k >= last) return;
        if (nl[k].y0 - nl[k - 1].y1 < kTouch && nl[k + 1].y0 - nl[k].y1 < kTouch) nl[k].state = parkour_chess::st_hole;
    };
    for (const parkour_chess& T : _tiles[lane]) {
        if (T.state != parkour_chess::st_obstacle) continue;
        const int first = lookup(neighbour, T.y0);
        const int second = lookup(neighbour, T.y1);
        if (first < 0 || second < first) continue;
        if (!(nl[first].y1 > T.y0 && nl[second].y0 < T.y1)) continue;
        const int count = second - first + 1;
        if (count == 1) {
            open(first);
        } else if (count == 2) {
            open(overlap(nl[first], T) < overlap(nl[second], T) ? first : second);
        } else if (count == 3) {
            open(first + 1);
        } else if (count % 2 == 0) {
            open(first + 1);
            open(second - 1);
        } else {
            for (int k = first + 1; k <= second - 1; k += 2) open(k);
        }
    }
}

// A middle-lane obstacle whose bottom is blocked in both neighbour lanes becomes a hole; then
// obstacles of the lane closer than 36 are joined into one.
void parkou_chessboard::open_middle(int lane, int left, int right) {
    auto blocked = [this](int side, float bottom, float top) {
        const auto& s = _tiles[side];
        for (float y : {bottom, top}) {
            const int k = lookup(side, y);
            if (k >= 0 && s[k].state == parkour_chess::st_obstacle && contains(s[k], bottom)) return true;
        }
        return false;
    };
    auto& t = _tiles[lane];
    for (parkour_chess& T : t) {
        if (T.state != parkour_chess::st_obstacle) continue;
        if (blocked(left, T.y0, T.y1) && blocked(right, T.y0, T.y1)) T.state = parkour_chess::st_hole;
    }
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        parkour_chess& u = t[i];
        parkour_chess& v = t[i + 1];
        if (u.state != parkour_chess::st_obstacle || v.state != parkour_chess::st_obstacle) continue;
        if (v.y0 - u.y1 >= kTouch) continue;
        const float y0 = u.y0, y1 = v.y1;
        u.setPosSy(y0, y1);
        v.setPosSy(y0, y1);
        u.state = parkour_chess::st_hole;
    }
}

void parkou_chessboard::state0_sorted(int lane) {
    _sorted.clear();
    for (parkour_chess& t : _tiles[lane])
        if (t.state == parkour_chess::st_obstacle) _sorted.push_back(&t);
    sortData(_sorted);
}

// Obstacles that overlap or nearly touch become one.
void parkou_chessboard::join_overlaps(int lane) {
    state0_sorted(lane);
    for (std::size_t j = 0; j + 1 < _sorted.size(); ++j) {
        parkour_chess& u = *_sorted[j];
        parkour_chess& v = *_sorted[j + 1];
        if (!(u.y1 > v.y0 - kTouch && v.y1 > u.y1 - kTouch)) continue;
        u.setPosSy(std::min(u.y0, v.y0), std::max(u.y1, v.y1));
        v = u;
        u.state = parkour_chess::st_hole;
    }
}

// One more alternation, long holes partly closed again, then every obstacle shrunk at both ends.
void parkou_chessboard::final_pass(int lane) {
    auto& t = _tiles[lane];
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        parkour_chess& T = t[i];
        if (T.state == parkour_chess::st_obstacle) {
            alternate_at(lane, i);
        } else if (T.state == parkour_chess::st_hole && T.length > kLongHole) {
            if (t[i - 1].state == parkour_chess::st_obstacle) {
                const float c = T.centre();
                T.setPosSy(c - 120, c + 80);
            } else {
                T.setPosSy(T.y0, T.y0 + std::clamp(T.length / 2, 120.0f, kLongHole));
            }
            T.state = parkour_chess::st_obstacle;
        }
    }
    for (parkour_chess& T : t) {
        if (T.state != parkour_chess::st_obstacle) continue;
        const float k = T.length < 360 ? 0.08f : T.length < 720 ? 0.12f : 0.15f;
        const float cut = k * T.length;
        T.setPosSy(T.y0 + cut, T.y1 - cut);
    }
}

// The visible obstacles of a lane: each blocked stretch between two free ways, scaled from
// about 40 % of its length near the start to about 110 % far up the board.
void parkou_chessboard::place_obstacles(int lane, parkour_chess_set& out) {
    state0_sorted(lane);
    _freeWays.clear();
    float marker = 0;
    for (const parkour_chess* t : _sorted) {
        if (t->y0 > marker + kFreeWayMin) {
            _freeWays.emplace_back(marker, t->y0);
            marker = t->y1;
        }
    }
    _freeWays.emplace_back(marker, marker + 960 + 640 * h_rand_0_1());

    for (std::size_t k = 1; k < _freeWays.size(); ++k) {
        const float c = _freeWays[k - 1].second;
        const float b = _freeWays[k].first;
        if (!(b > c + kTouch)) continue;
        double f = 0.7 * std::atan2(static_cast<double>(b), 1280.0) / (std::numbers::pi / 2) + 0.4;
        const float o = b - c;
        if (o < 320) {
            f *= 1 + 0.2 * std::cos(((320.0 - o) / 320.0) * std::numbers::pi / 2);
            f = std::max(f, 1.0);
        }
        const float length = std::max(120.0f, static_cast<float>(static_cast<int>(o * f)));
        const float centre = (c + b) / 2;
        out.insert(parkour_chess(lane, centre - length / 2, centre + length / 2, parkour_chess::st_obstacle));
    }
}
