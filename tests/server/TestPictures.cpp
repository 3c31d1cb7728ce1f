// JPEG files made for the tests with libjpeg, of any size without holding their pixels: flat pictures,
// progressive or not, and files whose scans repeat.
#include "TestPictures.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace vk::server::test {

namespace {

// A picture of one colour (red-brown or grey), coded as the scan script says: none for a baseline file,
// libjpeg's usual script when progressive. libjpeg's own error handler ends the process with its message,
// which is what a broken helper should do.
std::string compress(int width, int height, bool colour, bool progressive,
    const jpeg_scan_info *script = nullptr, int scriptLength = 0)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    if (script) {
        info.scan_info = script;
        info.num_scans = scriptLength;
    } else if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(info.input_components));
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<JSAMPLE>(!colour ? 120 : i % 3 == 0 ? 200 : 90);
    JSAMPROW rows[] = { row.data() };
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<const char *>(buffer), size);
    std::free(buffer);
    return file;
}

} // namespace

std::string TestPictures::flat(int width, int height, bool colour, Coding coding)
{
    return compress(width, height, colour, coding == Coding::Progressive);
}

std::string TestPictures::repeatedScans(int width, int height, int scans)
{
    // The DC coefficients, then all AC coefficients at full precision in one pass.
    static const jpeg_scan_info script[] = { { 1, { 0 }, 0, 0, 0, 0 }, { 1, { 0 }, 1, 63, 0, 0 } };
    const std::string file = compress(width, height, false, true, script, 2);
    // The last scan runs from its SOS marker (FF DA, which entropy-coded data never holds) to the end marker.
    const auto lastScan = file.rfind("\xff\xda");
    if (lastScan == std::string::npos || file.size() < lastScan + 2)
        throw std::logic_error("no scan in the made picture");
    const std::string scan = file.substr(lastScan, file.size() - 2 - lastScan);
    std::string repeated = file.substr(0, file.size() - 2);
    for (int i = 2; i < scans; ++i)
        repeated += scan;
    return repeated + "\xff\xd9";
}

} // namespace vk::server::test
