// JPEG through libjpeg: decoding uploads to prove they are pictures, and encoding pixels.
#include "server/common/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace vk::server {

namespace {

// libjpeg reports fatal errors through a callback that must not return; jump back to the caller instead.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onFatalError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr) { }

// Kept free of C++ objects with destructors: a longjmp must not skip any.
bool decodeInto(const unsigned char *data, unsigned long size, long maxPixels, Jpeg::Image *image)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onFatalError;
    errors.base.output_message = onMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK
        || static_cast<long>(info.image_width) * static_cast<long>(info.image_height) > maxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image->width = static_cast<int>(info.output_width);
    image->height = static_cast<int>(info.output_height);
    image->rgb.resize(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->rgb.data() + static_cast<std::size_t>(info.output_scanline) * image->width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const bool complete = errors.base.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    return complete;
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

std::optional<Jpeg::Image> Jpeg::decode(std::string_view bytes, long maxPixels)
{
    if (bytes.size() < 4)
        return std::nullopt;
    Image image;
    if (!decodeInto(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), maxPixels, &image))
        return std::nullopt;
    return image;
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
