// JPEG files through libjpeg-turbo: baseline and progressive, gray, YCbCr,
// RGB, and CMYK or YCCK turned into red, green, blue. libjpeg's default
// error handler ends the process; ours keeps the message and jumps back to
// the one setjmp below, whose frame holds no object with a destructor
// (everything lives in the JpegJob its caller owns). A warning (corrupt
// data that libjpeg would read past) refuses the file as well, and so does
// reaching the end of the file before the end-of-image marker: libjpeg's
// own memory source would pad the missing data and report success.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "platform/geometry/picture_formats.h"
#include "support/text_format.h"

namespace platform::pictures {

namespace {

// Progressive files may hold many scans over the whole picture, each one
// more pass of work; real files have a dozen or so.
constexpr int kMaxScans = 500;

struct JpegJob {
    jpeg_error_mgr errors;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;
    jpeg_decompress_struct cinfo;
    std::jmp_buf jump;
    const uint8_t* data;
    size_t size;
    int channels;
    Picture* picture;
    std::vector<uint8_t> row;
    char message[JMSG_LENGTH_MAX + 64];
};

JpegJob& jobOf(j_common_ptr cinfo) { return *static_cast<JpegJob*>(cinfo->client_data); }

[[noreturn]] void giveUp(JpegJob& job, const char* prefix) {
    char text[JMSG_LENGTH_MAX];
    job.errors.format_message(reinterpret_cast<j_common_ptr>(&job.cinfo), text);
    std::snprintf(job.message, sizeof job.message, "%s%s", prefix, text);
    std::longjmp(job.jump, 1);
}

[[noreturn]] void failed(j_common_ptr cinfo) { giveUp(jobOf(cinfo), "the picture cannot be decoded: "); }

void emitted(j_common_ptr cinfo, int level) {
    if (level < 0) giveUp(jobOf(cinfo), "the JPEG file is damaged: ");
}

[[noreturn]] void truncated(JpegJob& job) {
    std::snprintf(job.message, sizeof job.message, "the JPEG file is truncated: it ends before its end-of-image "
                                                   "marker");
    std::longjmp(job.jump, 1);
}

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

// The whole file is in the buffer from the start: asking for more means
// it ended early.
boolean moreBytes(j_decompress_ptr cinfo) { truncated(jobOf(reinterpret_cast<j_common_ptr>(cinfo))); }

void skipBytes(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    if (static_cast<unsigned long>(count) > src->bytes_in_buffer)
        truncated(jobOf(reinterpret_cast<j_common_ptr>(cinfo)));
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void scanCount(j_common_ptr cinfo) {
    JpegJob& job = jobOf(cinfo);
    if (job.cinfo.input_scan_number > kMaxScans) {
        std::snprintf(job.message, sizeof job.message, "the JPEG file is refused: it has more than %d scans",
                      kMaxScans);
        std::longjmp(job.jump, 1);
    }
}

// Adobe's CMYK files store the inks inverted (255 is no ink); others as
// they are.
void cmykToRgb(const uint8_t* in, size_t width, bool inverted, int channels, uint8_t* out) {
    for (size_t x = 0; x < width; ++x, in += 4, out += channels) {
        const unsigned c = inverted ? in[0] : 255 - in[0], m = inverted ? in[1] : 255 - in[1];
        const unsigned y = inverted ? in[2] : 255 - in[2], k = inverted ? in[3] : 255 - in[3];
        out[0] = static_cast<uint8_t>((c * k + 127) / 255);
        out[1] = static_cast<uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<uint8_t>((y * k + 127) / 255);
        if (channels == 4) out[3] = 255;
    }
}

// The decoding proper; false with job.message set when libjpeg gave up, or
// with error set when our own check refused the file.
bool run(JpegJob& job, std::string& error) {
    if (setjmp(job.jump)) return false;
    jpeg_decompress_struct& cinfo = job.cinfo;
    jpeg_create_decompress(&cinfo);
    job.source.next_input_byte = job.data;
    job.source.bytes_in_buffer = job.size;
    job.source.init_source = startSource;
    job.source.fill_input_buffer = moreBytes;
    job.source.skip_input_data = skipBytes;
    job.source.resync_to_restart = jpeg_resync_to_restart;
    job.source.term_source = endSource;
    cinfo.src = &job.source;
    job.progress.progress_monitor = scanCount;
    cinfo.progress = &job.progress;

    jpeg_read_header(&cinfo, TRUE);
    if (!sizeInRange(cinfo.image_width, cinfo.image_height, error)) return false;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk) {
        cinfo.out_color_space = JCS_CMYK;
    } else if (cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
               cinfo.jpeg_color_space == JCS_RGB) {
        cinfo.out_color_space = job.channels == 3 ? JCS_EXT_RGB : JCS_EXT_RGBA;
    } else {
        error = support::formatText("the JPEG file's colours (%d components of an unknown kind) are not supported",
                                    cinfo.num_components);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const size_t width = cinfo.output_width, height = cinfo.output_height;
    const int given = cmyk ? 4 : job.channels;
    if (width != cinfo.image_width || height != cinfo.image_height || cinfo.output_components != given) {
        error = "the JPEG file decodes to another size or kind of pixels than its header says";
        return false;
    }
    // Rows are kept as they come, so a file that claims a large picture but
    // holds little costs only what it holds.
    const size_t rowBytes = width * job.channels;
    std::vector<uint8_t>& pixels = job.picture->pixels;
    pixels.reserve(rowBytes * height);
    job.row.resize(width * given);
    while (cinfo.output_scanline < height) {
        JSAMPROW into = job.row.data();
        if (jpeg_read_scanlines(&cinfo, &into, 1) != 1) truncated(job);
        const size_t at = pixels.size();
        pixels.resize(at + rowBytes);
        if (cmyk) cmykToRgb(job.row.data(), width, cinfo.saw_Adobe_marker, job.channels, pixels.data() + at);
        else std::memcpy(pixels.data() + at, job.row.data(), rowBytes);
    }
    jpeg_finish_decompress(&cinfo);
    job.picture->width = static_cast<int>(width);
    job.picture->height = static_cast<int>(height);
    job.picture->channels = job.channels;
    return true;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, int channels, Picture& picture, std::string& error) {
    JpegJob job{};
    job.cinfo.err = jpeg_std_error(&job.errors);
    job.cinfo.client_data = &job;  // kept by jpeg_create_decompress
    job.errors.error_exit = failed;
    job.errors.emit_message = emitted;
    job.data = data;
    job.size = size;
    job.channels = channels;
    job.picture = &picture;
    error.clear();
    bool decoded = false;
    try {
        decoded = run(job, error);
    } catch (const std::bad_alloc&) {
        error = support::formatText("there is not enough memory for the JPEG picture of %u x %u",
                                    job.cinfo.image_width, job.cinfo.image_height);
    }
    jpeg_destroy_decompress(&job.cinfo);
    if (!decoded && error.empty()) error = job.message;
    return decoded;
}

}  // namespace platform::pictures
