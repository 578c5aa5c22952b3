#pragma once
// Bytes as text for a failure message: "AA 1B 00".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

std::string Hex(const uint8_t* bytes, size_t count);
inline std::string Hex(const std::vector<uint8_t>& bytes)
{
    return Hex(bytes.data(), bytes.size());
}

}  // namespace testutil
