#pragma once
// Picture files a download, a damaged disk or a prank could leave: made in the
// test, byte for byte, to be handed to the program as the user's choice.
//
//     testutil::WriteFileBytes(path, testutil::BlankPng(8000, 8000));  // 7.8 KB, valid
//     testutil::WriteFileBytes(path, testutil::Truncated(testutil::BlankPng(64, 64)));
#include <string>
#include <vector>

namespace testutil {

struct HostilePicture
{
    const char* name;   // what the case is called in a test's output
    std::wstring file;  // its name, with the extension the user saw
    std::string bytes;
    const wchar_t* reason;  // why the program refuses it, in English
};

// A valid PNG of the size, every pixel black: one-bit grey, each row
// compressed as it is made (so a 60000 x 60000 picture takes a moment, not
// the 450 MB its rows hold).
std::string BlankPng(int width, int height);
// A PNG's chunks around an IDAT that holds nothing: a well-formed file that
// declares a size and no pixels to speak of.
std::string DeclaredPng(unsigned width, unsigned height);
// The same bytes with the last half cut off.
std::string Truncated(const std::string& bytes);
// The bytes with one byte of the first IDAT's data changed (its checksum kept).
std::string BadCrcPng(const std::string& png);
// A GIF of that many frames of width x height pixels each (solid, 10 ms apart).
std::string ManyFrameGif(int frames, int width, int height);

// The rows of the table: zero bytes, text, truncated, bad checksum,
// a declared-huge PNG, a valid 60000 x 60000 PNG (437 KB), a valid 8000 x 8000
// PNG (7.8 KB), a 10,000-frame GIF (about 900 KB).
// Made once for the program (the 60000 x 60000 picture takes a second).
const std::vector<HostilePicture>& HostilePictures();

bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

}  // namespace testutil
