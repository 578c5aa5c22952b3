#pragma once
// One check of what a keyboard holds: after the worker rests, what each
// simulated keyboard keeps equals what its own model's file stores for its
// active profile. Compared: the settings block's key-zone mode and its
// performance values (game, Mac, Windows-key lock, WASD, key response, sleep
// time). A keyboard whose model has no file yet is not compared (the window
// never loaded it).
//
//     EXPECT_EQ(testutil::ContentDifferences(bus, keyboard), std::vector<std::string>())
//         << "after " << lastInput;
#include <string>
#include <vector>

#include "SimKeyboard.h"

namespace testutil {

// "Kestrova-K80-Matrix, profile 1: key zone mode: the keyboard runs 2, the
// file stores 1", one line for each difference; empty when they agree.
// Read while the worker rests (the file is read with a reader of its own,
// the keyboard's memory under the bus's lock).
std::vector<std::string> ContentDifferences(sim::SimHidBus& bus, sim::SimKeyboard& keyboard);

// The path of the model's file as the window names an open one.
std::string FileOf(const sim::SimModel& model);

// Every row of every table of the model's file, as text ("t_config_data: 3|1|
// game_mode|0"), sorted; empty when it has no file. Read with a reader of its
// own while the worker rests: two reads compare whole files.
std::vector<std::string> FileRows(const sim::SimModel& model);

}  // namespace testutil
