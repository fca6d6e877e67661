// PNG files through libpng: every colour type and bit depth, interlaced or
// not, expanded to 8-bit red, green, blue (and alpha: the file's own, or
// opaque). libpng reports an error by calling back and never returning:
// the callback keeps the message and jumps back to the one setjmp below,
// whose frame holds no object with a destructor (everything lives in the
// PngJob its caller owns).
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/geometry/picture_formats.h"
#include "support/text_format.h"

namespace platform::pictures {

namespace {

// A PNG must hold its chunks whole, up to the IEND chunk: a short file is
// named as such before libpng sees it.
bool chunksWhole(const uint8_t* d, size_t size, std::string& error) {
    size_t at = 8;
    while (size - at >= 12) {
        const uint64_t length = (static_cast<uint32_t>(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) |
                                d[at + 3];
        if (length > size - at - 12) break;
        if (std::memcmp(d + at + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    error = "the PNG file is truncated or damaged: its chunks end before the IEND chunk";
    return false;
}

struct PngJob {
    const uint8_t* data;
    size_t size;
    size_t at;
    int channels;
    Picture* picture;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> row;
    std::string* error;
    char message[256];
};

void readBytes(png_structp png, png_bytep out, size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->size - job->at < count) png_error(png, "the file ends inside a chunk");
    std::memcpy(out, job->data + job->at, count);
    job->at += count;
}

[[noreturn]] void failed(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}

// Warnings are what libpng reads past and repairs (a damaged ancillary
// chunk, a colour profile it does not trust); the picture is whole.
void warned(png_structp, png_const_charp) {}

// The decoding proper; false with job.message set when libpng gave up, or
// with *job.error set when our own check refused the file.
bool run(PngJob& job, png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &job, readBytes);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The fuzzer's changes would almost all die at the checksums, short of
    // the decoding they are meant to reach.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    // The sides are judged by our limits below, not by libpng's.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!sizeInRange(width, height, *job.error)) return false;

    png_set_expand(png);  // palette to colours, gray below 8 bits to 8, transparency to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (job.channels == 3) png_set_strip_alpha(png);
    else png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * job.channels;
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row size after expansion");

    std::vector<uint8_t>& pixels = job.picture->pixels;
    if (passes > 1) {
        // Interlaced: every pass adds to every row.
        pixels.assign(rowBytes * height, 0);
        job.rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) job.rows[y] = pixels.data() + y * rowBytes;
        png_read_image(png, job.rows.data());
    } else {
        // Rows are kept as they come, so a file that claims a large picture
        // but holds little costs only what it holds.
        pixels.reserve(rowBytes * height);
        job.row.resize(rowBytes);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, job.row.data(), nullptr);
            pixels.insert(pixels.end(), job.row.begin(), job.row.end());
        }
    }
    png_read_end(png, nullptr);
    job.picture->width = static_cast<int>(width);
    job.picture->height = static_cast<int>(height);
    job.picture->channels = job.channels;
    return true;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, int channels, Picture& picture, std::string& error) {
    if (!chunksWhole(data, size, error)) return false;
    PngJob job{data, size, 0, channels, &picture, {}, {}, &error, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, failed, warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "libpng cannot start: out of memory";
        return false;
    }
    error.clear();
    bool decoded = false;
    try {
        decoded = run(job, png, info);
    } catch (const std::bad_alloc&) {
        error = support::formatText("there is not enough memory for the PNG picture of %u x %u",
                                    png_get_image_width(png, info), png_get_image_height(png, info));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded && error.empty()) error = std::string("the picture cannot be decoded: ") + job.message;
    return decoded;
}

}  // namespace platform::pictures
