// Generated demo pictures: a soft gradient, a glowing disc and the member's initial drawn in dots.
#include "server/demo/PictureArt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace vk::server {

namespace {

// A 5 × 7 dot font for the initials: each row's five bits, leftmost dot in the highest bit.
struct Glyph
{
    char32_t letter;
    std::array<unsigned char, 7> rows;
};

constexpr Glyph glyphs[] = {
    { U'A', { 0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001 } },
    { U'B', { 0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110 } },
    { U'C', { 0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110 } },
    { U'D', { 0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110 } },
    { U'E', { 0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111 } },
    { U'F', { 0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000 } },
    { U'G', { 0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111 } },
    { U'H', { 0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001 } },
    { U'I', { 0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110 } },
    { U'J', { 0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100 } },
    { U'K', { 0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001 } },
    { U'L', { 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111 } },
    { U'M', { 0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001 } },
    { U'N', { 0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001 } },
    { U'O', { 0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110 } },
    { U'P', { 0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000 } },
    { U'Q', { 0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101 } },
    { U'R', { 0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001 } },
    { U'S', { 0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110 } },
    { U'T', { 0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100 } },
    { U'U', { 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110 } },
    { U'V', { 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100 } },
    { U'W', { 0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010 } },
    { U'X', { 0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001 } },
    { U'Y', { 0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100 } },
    { U'Z', { 0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111 } },
    { U'Æ', { 0b01111, 0b10100, 0b10100, 0b11111, 0b10100, 0b10100, 0b10111 } },
    { U'Ø', { 0b01111, 0b10011, 0b10101, 0b10101, 0b10101, 0b11001, 0b11110 } },
    { U'Å', { 0b00100, 0b01010, 0b01110, 0b10001, 0b11111, 0b10001, 0b10001 } },
};

struct Colour
{
    double r, g, b;
};

Colour fromHsv(double hue, double saturation, double value)
{
    hue = std::fmod(hue, 360.0) / 60.0;
    const double c = value * saturation;
    const double x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    const double m = value - c;
    const int sector = static_cast<int>(hue);
    const std::array<Colour, 6> table { { { c, x, 0 }, { x, c, 0 }, { 0, c, x }, { 0, x, c }, { x, 0, c },
        { c, 0, x } } };
    const Colour base = table[static_cast<std::size_t>(std::clamp(sector, 0, 5))];
    return { (base.r + m) * 255, (base.g + m) * 255, (base.b + m) * 255 };
}

Colour mix(Colour a, Colour b, double t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
}

// A small deterministic generator so the same seed draws the same picture.
std::uint32_t nextRandom(std::uint32_t &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double smoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

Jpeg::Image PictureArt::render(std::uint32_t seed, char32_t initial, int width, int height)
{
    std::uint32_t state = seed * 2654435761u + 1u;
    const double hue = nextRandom(state) % 360;
    const Colour top = fromHsv(hue, 0.45, 0.97);
    const Colour bottom = fromHsv(hue + 35 + nextRandom(state) % 50, 0.55, 0.80);
    const Colour glow = fromHsv(hue + 180, 0.25, 1.0);
    const double discX = width * (0.3 + (nextRandom(state) % 40) / 100.0);
    const double discY = height * (0.3 + (nextRandom(state) % 40) / 100.0);
    const double discRadius = std::min(width, height) * (0.28 + (nextRandom(state) % 15) / 100.0);

    const Glyph *glyph = nullptr;
    for (const auto &candidate : glyphs) {
        if (candidate.letter == initial)
            glyph = &candidate;
    }
    const double cell = std::min(width, height) / 11.0;
    const double glyphLeft = (width - 5 * cell) / 2;
    const double glyphTop = (height - 7 * cell) / 2;

    Jpeg::Image image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double t = (static_cast<double>(x) / width * 0.35 + static_cast<double>(y) / height * 0.65);
            Colour colour = mix(top, bottom, t);
            const double distance = std::hypot(x - discX, y - discY);
            colour = mix(colour, glow, 0.55 * (1 - smoothStep(discRadius * 0.6, discRadius, distance)));
            if (glyph) {
                const int column = static_cast<int>(std::floor((x - glyphLeft) / cell));
                const int row = static_cast<int>(std::floor((y - glyphTop) / cell));
                if (column >= 0 && column < 5 && row >= 0 && row < 7
                    && (glyph->rows[row] >> (4 - column) & 1)) {
                    const double cx = glyphLeft + (column + 0.5) * cell;
                    const double cy = glyphTop + (row + 0.5) * cell;
                    const double dot = 1 - smoothStep(cell * 0.30, cell * 0.40, std::hypot(x - cx, y - cy));
                    colour = mix(colour, { 255, 255, 255 }, 0.85 * dot);
                }
            }
            auto *pixel = image.rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            pixel[0] = static_cast<unsigned char>(std::clamp(colour.r, 0.0, 255.0));
            pixel[1] = static_cast<unsigned char>(std::clamp(colour.g, 0.0, 255.0));
            pixel[2] = static_cast<unsigned char>(std::clamp(colour.b, 0.0, 255.0));
        }
    }
    return image;
}

char32_t PictureArt::initialOf(std::string_view name)
{
    if (name.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(name[0]);
    if (lead < 0x80)
        return static_cast<char32_t>(std::toupper(lead));
    if (lead >= 0xC0 && lead < 0xE0 && name.size() >= 2) {
        char32_t c = ((lead & 0x1F) << 6) | (static_cast<unsigned char>(name[1]) & 0x3F);
        if (c >= U'à' && c <= U'þ' && c != U'÷')
            c -= 0x20;
        return c;
    }
    return 0;
}

} // namespace vk::server
