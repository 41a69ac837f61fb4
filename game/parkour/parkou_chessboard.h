#pragma once
// The parkour board generator: from the guaranteed white route to the obstacles the runner meets.
//
// `makeGameData` builds the white route (parkour_node_board), fills the rest of every lane with
// obstacle tiles, opens holes so that every stretch stays passable, joins and shrinks what is
// left, and finally places the visible obstacles, which grow longer with the distance run.
// Generation creates no engine object; the play layer makes sprites when obstacles come near.

#include <utility>
#include <vector>

#include "game/parkour/parkour_chess.h"
#include "game/parkour/parkour_node.h"

class parkou_chessboard {
public:
    static constexpr int kLanes = 4;

    parkou_chessboard();

    /// Generates a whole board and inserts its visible obstacles into `out`. Can be called again
    /// for a new board: the route and the lists keep their room, so a later board allocates
    /// little or nothing.
    void makeGameData(parkour_chess_set& out);

    /// Builds and shapes the obstacle tiles of the four lanes from the white list:
    /// buildTiles, then shapeTiles.
    void makeListShow();
    /// Deals the white list out to the lanes (merging neighbours closer than 60) and fills the
    /// stretches between white segments with obstacle tiles.
    void buildTiles();
    /// Opens holes in the tiles of the four lanes, joins and shrinks what is left.
    void shapeTiles();
    /// Places the visible obstacles of the four lanes' tiles into `out`.
    void placeObstacles(parkour_chess_set& out);

    /// Sorts ascending by the segment order; equal segments keep their order.
    static void sortData(std::vector<parkour_chess*>& list);

    /// The least length (board units) of a blocked stretch at `metres` whole metres of run:
    /// 820 at the start, 700 at 1000 m, 600 at 3000 m, 510 at 6000 m, never below 360. Also
    /// written to `*out` when `out` is not null.
    static float __getMindy(int metres, float* out = nullptr);

    /// The route graph of the last board.
    const parkour_node_board& route() const { return _route; }
    /// The white segments of the route, as generated (sorted after makeListShow).
    std::vector<parkour_chess>& white_list() { return _white; }
    const std::vector<parkour_chess>& white_list() const { return _white; }
    /// The white segments dealt to `lane` (neighbours closer than 60 merged).
    std::vector<parkour_chess>& white_lane(int lane) { return _whiteLanes[lane]; }
    const std::vector<parkour_chess>& white_lane(int lane) const { return _whiteLanes[lane]; }
    /// The obstacle tiles of `lane` (state 0 obstacle, 2 hole), in generation order.
    std::vector<parkour_chess>& tiles(int lane) { return _tiles[lane]; }
    const std::vector<parkour_chess>& tiles(int lane) const { return _tiles[lane]; }

private:
    void deal_white();
    void fill_lane(int lane);
    void alternate(int lane);
    bool alternate_at(int lane, std::size_t i);
    void open_neighbour(int lane, int neighbour);
    void open_middle(int lane, int left, int right);
    void join_overlaps(int lane);
    void final_pass(int lane);
    void place_obstacles(int lane, parkour_chess_set& out);
    int lookup(int lane, float y) const;
    void state0_sorted(int lane);

    parkour_node_board _route;
    std::vector<parkour_chess> _white;
    std::vector<parkour_chess> _whiteLanes[kLanes];
    std::vector<parkour_chess> _tiles[kLanes];
    std::vector<parkour_chess> _whiteScratch;          // scratch of the white list's sort
    std::vector<parkour_chess*> _sorted;               // scratch
    std::vector<std::pair<float, float>> _freeWays;    // scratch
};
