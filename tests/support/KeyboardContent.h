#pragma once
// Two checks of what a keyboard and its file hold, read while the worker rests.
//
// The content check: what each simulated keyboard keeps equals what its own
// model's file stores for its active profile, as the program's writers would
// send it. Compared:
// - every zone the keyboard has (the keys, the side lights, the light strip
//   or bar, the matrix screen): its mode, brightness, speed, colourful flag,
//   colour index and colour; a zone switched off in the file ("enable_light",
//   "enable_matrixscreen" 0) is compared by its mode alone (off);
// - the colours of the user mode the key zone runs (a user mode's keys as
//   the file stores them, every other LED dark);
// - the current key table of each Fn layer: the keyboard's default table with
//   each stored key function written over it;
// - the performance values (game, Mac, Windows-key lock, WASD, key response,
//   sleep time).
// Not compared: the matrix screen's painted picture and the macro memory.
// A keyboard whose model has no file yet, or whose file has no active
// profile, is not compared (the window never loaded it).
//
//     EXPECT_EQ(testutil::ContentDifferences(bus, keyboard), std::vector<std::string>())
//         << "after " << lastInput;
//
// The file check: the rows of every profile the owner did not change are
// the same after as before.
//
//     const testutil::ProfileRows before = testutil::RowsByProfile(model);
//     ... the owner changes profile 1 ...
//     EXPECT_EQ(testutil::ProfileChanges(model, before, {1}), std::vector<std::string>());
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SimKeyboard.h"

namespace testutil {

// "Kestrova-K80-Matrix, profile 1: key zone mode: the keyboard holds 2, the
// file stores 1", one line for each difference; empty when they agree.
// Read while the worker rests (the file is read with a reader of its own,
// the keyboard's memory under the bus's lock).
std::vector<std::string> ContentDifferences(sim::SimHidBus& bus, sim::SimKeyboard& keyboard);

// The path of the model's file as the window names an open one.
std::string FileOf(const sim::SimModel& model);
// Whether the model has a file (the window loaded it once).
bool HasFile(const sim::SimModel& model);

// Every row of every settings table of the model's file (not the keyboard's
// record), as text ("t_config_data: 3|1|
// game_mode|0"), sorted; empty when it has no file. Read with a reader of its
// own while the worker rests: two reads compare whole files.
std::vector<std::string> FileRows(const sim::SimModel& model);

// The rows of each profile of the model's file, by profile id, sorted: every
// row of every table with a profile column (the custom-light colours by
// their custom light's profile), without its row id, and the profile's own
// row without its name and its active mark (the owner renames and picks
// profiles in the manager). The LCD's rows are the model's, not a
// profile's, whatever their profile column says, and are left out. Empty
// when there is no file.
using ProfileRows = std::map<int, std::vector<std::string>>;
ProfileRows RowsByProfile(const sim::SimModel& model);

// "Kestrova-K87, profile 2: 1 rows no longer stored, 1 rows new", with the
// rows ("was: t_config_data: mac_mode|0", "now: ...|1"): what changed in
// each profile of `before` not named in `changed` (a profile
// added since is not compared). A profile gone counts as changed unless
// `goneAllowed` (the owner may have deleted it).
std::vector<std::string> ProfileChanges(const sim::SimModel& model, const ProfileRows& before,
                                        const std::set<int>& changed, bool goneAllowed = false);

}  // namespace testutil
