// JPEG files made for the tests with libjpeg, of any size without holding their pixels: flat pictures,
// progressive or not, and files whose scans repeat.
#pragma once

#include <string>

namespace vk::server::test {

class TestPictures final
{
public:
    enum class Coding { Baseline, Progressive };

    // A picture of one colour; colour or grey. A progressive one has libjpeg's usual scans (10 for colour).
    [[nodiscard]] static std::string flat(int width, int height, bool colour, Coding coding);

    // A grey progressive picture of `scans` scans: its DC coefficients, then one and the same first pass over
    // all its AC coefficients `scans - 1` times. Each repeat is as valid as the first and asks for as much
    // work, a pass over the whole picture, in a few bytes.
    [[nodiscard]] static std::string repeatedScans(int width, int height, int scans);
};

} // namespace vk::server::test
