// JPEG through libjpeg: decoding uploads to prove they are pictures, and encoding pixels.
#include "server/common/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace vk::server {

namespace {

// libjpeg reports fatal errors through a callback that must not return; jump back to the caller instead.
// A decode that a warning (damaged data) or a limit stops ends the same way, with the reason in failure.
struct ErrorManager
{
    jpeg_error_mgr base; // first: libjpeg hands back a pointer to it
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    int maxScans = 0;
    Jpeg::Outcome failure = Jpeg::Outcome::NotJpeg;
};

ErrorManager &managerOf(j_common_ptr info)
{
    return *reinterpret_cast<ErrorManager *>(info->err);
}

void onFatalError(j_common_ptr info)
{
    auto &manager = managerOf(info);
    const int code = manager.base.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        manager.failure = Jpeg::Outcome::TooMuchMemory;
    std::longjmp(manager.jump, 1);
}

void onMessage(j_common_ptr) { }

// A warning means damaged data, which is refused anyway: stop at the first instead of decoding on.
void onDecodeMessage(j_common_ptr info, int level)
{
    if (level < 0)
        std::longjmp(managerOf(info).jump, 1);
}

// Called before each step of reading the file (a row of blocks, a marker), so no more than the allowed
// number of scans is ever decoded.
void onDecodeProgress(j_common_ptr info)
{
    auto &manager = managerOf(info);
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > manager.maxScans) {
        manager.failure = Jpeg::Outcome::TooManyScans;
        std::longjmp(manager.jump, 1);
    }
}

unsigned int scaleDenominator(const jpeg_decompress_struct &info, int keptSide)
{
    const long longer = std::max(info.image_width, info.image_height);
    unsigned int denominator = 1;
    while (keptSide > 0 && denominator < 8 && longer / (denominator * 2) >= keptSide)
        denominator *= 2;
    return denominator;
}

// What the decoder keeps for the whole picture: a file of several scans is gathered as coefficients, each
// component padded to whole MCUs, before any pixel comes out.
std::size_t coefficientBytes(jpeg_decompress_struct &info)
{
    if (!jpeg_has_multiple_scans(&info))
        return 0;
    std::size_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const auto &component = info.comp_info[i];
        const auto roundUp = [](std::size_t value, int step) { return (value + step - 1) / step * step; };
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor)
            * roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

// Kept free of C++ objects with destructors: a longjmp must not skip any.
Jpeg::Outcome decodeInto(
    const unsigned char *data, unsigned long size, const Jpeg::Limits &limits, Jpeg::Image *image)
{
    jpeg_decompress_struct info;
    ErrorManager manager;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = onFatalError;
    manager.base.output_message = onMessage;
    manager.base.emit_message = onDecodeMessage;
    manager.progress.progress_monitor = onDecodeProgress;
    manager.maxScans = limits.maxScans;
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&info);
        return manager.failure;
    }
    jpeg_create_decompress(&info);
    info.progress = &manager.progress;
    jpeg_mem_src(&info, data, size);
    Jpeg::Outcome outcome = Jpeg::Outcome::Decoded;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        outcome = Jpeg::Outcome::NotJpeg;
    } else if (static_cast<long>(info.image_width) * static_cast<long>(info.image_height)
        > limits.maxPixels) {
        outcome = Jpeg::Outcome::TooManyPixels;
    } else {
        info.out_color_space = JCS_RGB;
        info.scale_num = 1;
        info.scale_denom = scaleDenominator(info, limits.keptSide);
        jpeg_calc_output_dimensions(&info);
        const std::size_t pixelBytes = std::size_t(info.output_width) * info.output_height * 3;
        if (coefficientBytes(info) + pixelBytes > limits.maxMemoryBytes)
            outcome = Jpeg::Outcome::TooMuchMemory;
    }
    if (outcome != Jpeg::Outcome::Decoded) {
        jpeg_destroy_decompress(&info);
        return outcome;
    }
    // The estimate above counts what grows with the picture; libjpeg's own pools stay within it as well.
    info.mem->max_memory_to_use = static_cast<long>(limits.maxMemoryBytes);
    jpeg_start_decompress(&info);
    image->width = static_cast<int>(info.output_width);
    image->height = static_cast<int>(info.output_height);
    image->rgb.resize(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->rgb.data() + static_cast<std::size_t>(info.output_scanline) * image->width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const bool complete = manager.base.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    return complete ? Jpeg::Outcome::Decoded : Jpeg::Outcome::NotJpeg;
}

bool encodeInto(const Jpeg::Image &image, int quality, unsigned char **buffer, unsigned long *size)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onFatalError;
    errors.base.output_message = onMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char *>(image.rgb.data())
            + static_cast<std::size_t>(info.next_scanline) * image.width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

Jpeg::Decoded Jpeg::decode(std::string_view bytes)
{
    return decode(bytes, Limits {});
}

Jpeg::Decoded Jpeg::decode(std::string_view bytes, const Limits &limits)
{
    Decoded decoded;
    if (bytes.size() < 4)
        return decoded;
    decoded.outcome = decodeInto(
        reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), limits, &decoded.image);
    if (!decoded)
        decoded.image = {};
    return decoded;
}

std::string Jpeg::encode(const Image &image, int quality)
{
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    std::string out;
    if (encodeInto(image, quality, &buffer, &size) && buffer)
        out.assign(reinterpret_cast<const char *>(buffer), size);
    std::free(buffer);
    return out;
}

} // namespace vk::server
