#pragma once
// What one keyboard may receive and what may be stored for it, whatever other
// keyboard is on the bus: the rules the two-keyboard tests and the monkey hold
// the window to.
//
// - A settings write (a command that changes what the keyboard keeps: its
//   settings block, key tables, user colours, macros, the factory reset, the
//   matrix screen's picture and mode, LCD animations) reaches a keyboard only
//   when the owner asked it of that keyboard. Reads, the command sequence's
//   open and close, and the streamed effect and matrix frames are not
//   settings writes.
// - A keyboard receives no command of a feature its model lacks (the matrix
//   screen's, the LCD's), and its model's store holds no row and no folder for
//   one (LCD animations and screens, matrix modes).
//
//     for (const std::string& fault : testutil::StoredForLackedFeatures(model))
//         ADD_FAILURE() << fault;
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SimKeyboard.h"
#include "SimKeyboardModels.h"

namespace testutil {

bool IsSettingsWrite(uint8_t command);
// A command of the matrix screen or the LCD sent to a model without it.
bool IsLackedFeatureCommand(const sim::SimModel& model, uint8_t command);
// "AA 15 offset 0 length 56".
std::string DescribeRequest(const sim::Request& request);

// The settings writes among requests[from, to).
std::vector<std::string> SettingsWrites(const std::vector<sim::Request>& requests, size_t from = 0,
                                        size_t to = size_t(-1));
// The requests of requests[from, ...) for a feature the model lacks.
std::vector<std::string> LackedFeatureRequests(const sim::SimModel& model,
                                               const std::vector<sim::Request>& requests,
                                               size_t from = 0);

// What the model's database file and folders in the program's data folder hold
// for a feature the model lacks: "Kestrova-K87: 1 row in t_ledlayer_data",
// "Kestrova-K87: folder led\Kestrova-K87\". Read while the worker rests (the
// file is read with a reader of its own).
std::vector<std::string> StoredForLackedFeatures(const sim::SimModel& model);
// The folders alone (nothing is opened: a look at any moment disturbs nothing).
std::vector<std::string> FoldersForLackedFeatures(const sim::SimModel& model);

// A page of the main tab by its id ("LCD", "Key mapping"; -1 "the home page").
std::string PageName(int pageId);

// The requests the keyboard received so far, copied under the bus's lock
// (while the worker may be writing to it).
std::vector<sim::Request> ReceivedNow(sim::SimHidBus& bus, const sim::SimDevice& device);

}  // namespace testutil
