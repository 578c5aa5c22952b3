#pragma once
// The model caption above the pages: the model's name, drawn as large as its
// width lets it be (down to a smallest size) in the face the window's language
// draws in, so that no name is cut off.
#include <string>

namespace WEXA {
class MControlFont;
}  // namespace WEXA

// Sets the caption's size for the name, measured in the face controls draw in
// now: called when a model is picked and again when the language (and with it
// the face) changes.
void FitModelCaption(WEXA::MControlFont* caption, const std::wstring& name);
