// JPEG through libjpeg: decoding uploads to prove they are pictures, and encoding pixels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vk::server {

class Jpeg final
{
public:
    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgb; // width * height * 3
    };

    // What one decode may cost. A file over a limit is refused before the work it asks for is done, so a
    // decode's work stays within its scans times its pixels and its memory within maxMemoryBytes.
    struct Limits
    {
        long maxPixels = 25'000'000;
        // An ordinary progressive file has about ten scans; each scan is a pass over the whole picture,
        // however few bytes it takes in the file.
        int maxScans = 32;
        // A file of several scans is kept whole as coefficients (128 bytes an 8×8 block of each component)
        // until its last scan; those and the decoded pixels must fit.
        std::size_t maxMemoryBytes = 64 * 1024 * 1024;
        // A picture at least twice this long on its longer side is decoded at 1/2, 1/4 or 1/8 of its size,
        // the smallest that keeps that side at least this long; 0 decodes every picture at its own size.
        int keptSide = 0;
    };

    enum class Outcome { Decoded, NotJpeg, TooManyPixels, TooManyScans, TooMuchMemory };
    struct Decoded
    {
        Outcome outcome = Outcome::NotJpeg;
        Image image; // when decoded

        explicit operator bool() const { return outcome == Outcome::Decoded; }
    };

    // Decodes a JPEG file; refused when it is not one, is damaged, or is over a limit (the defaults when
    // none are given).
    [[nodiscard]] static Decoded decode(std::string_view bytes);
    [[nodiscard]] static Decoded decode(std::string_view bytes, const Limits &limits);
    [[nodiscard]] static std::string encode(const Image &image, int quality = 85);
};

} // namespace vk::server
