// Whole files as bytes, for tests that compare what was written. Any thread; a file that cannot
// be read reads as empty.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace testkit {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace testkit
