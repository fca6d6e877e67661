// BMP files: the core (12-byte) and the 40- to 124-byte info headers, 1, 4
// and 8 bits a pixel through a colour table, 16 and 32 bits through colour
// masks (the default ones or the file's own, compression 3), 24 bits as
// blue, green, red; rows bottom-up, or top-down when the height is
// negative. Every field is checked against the file before a pixel is read,
// so the pixel loops need no checks of their own.
#include <bit>

#include "platform/geometry/picture_formats.h"
#include "support/text_format.h"

namespace platform::pictures {

namespace {

uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::string tooShort(size_t size) {
    return support::formatText("the BMP file is %zu bytes long, too short for its headers", size);
}

// A colour mask: where its bits lie and their largest value.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t top = 0;
    // The field of a pixel value scaled to 0..255, rounded; 255 for a
    // field that is absent (the alpha of a picture without it).
    uint8_t of(uint32_t value) const {
        if (!mask) return 255;
        return static_cast<uint8_t>((static_cast<uint64_t>((value & mask) >> shift) * 255 + top / 2) / top);
    }
};

// Whether mask is one run of bits inside a pixel of bits bits; an empty
// mask is allowed only where optional (alpha).
bool makeField(uint32_t mask, int bits, bool optional, Field& field) {
    field = Field{};
    if (mask == 0) return optional;
    if (bits < 32 && (mask >> bits) != 0) return false;
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    if ((top & (top + 1)) != 0) return false;  // not one run of bits
    field = Field{mask, shift, top};
    return true;
}

}  // namespace

bool decodeBmp(const uint8_t* d, size_t size, int channels, Picture& picture, std::string& error) {
    if (size < 14 + 12) {
        error = tooShort(size);
        return false;
    }
    const uint32_t declaredSize = le32(d + 2);
    const uint32_t pixelOffset = le32(d + 10);
    const uint32_t headerSize = le32(d + 14);
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
        error = support::formatText("the BMP header size %u is not one of a BMP file", headerSize);
        return false;
    }
    if (size < 14 + static_cast<size_t>(headerSize)) {
        error = tooShort(size);
        return false;
    }
    int64_t width = 0, height = 0;
    uint32_t planes = 0, bits = 0, compression = 0, coloursUsed = 0;
    if (core) {
        width = le16(d + 18);
        height = static_cast<int16_t>(le16(d + 20));
        planes = le16(d + 22);
        bits = le16(d + 24);
    } else {
        width = static_cast<int32_t>(le32(d + 18));
        height = static_cast<int32_t>(le32(d + 22));
        planes = le16(d + 26);
        bits = le16(d + 28);
        compression = le32(d + 30);
        coloursUsed = le32(d + 46);
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (!sizeInRange(width, height, error)) return false;
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        error = support::formatText("the BMP header gives %u planes of %u bits a pixel", planes, bits);
        return false;
    }
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) {
        error = support::formatText("the BMP compression %u is not supported with %u bits a pixel", compression,
                                    bits);
        return false;
    }
    if (declaredSize != 0 && declaredSize > size) {
        error = support::formatText("the BMP file is truncated: its header says %u bytes, the file has %zu",
                                    declaredSize, size);
        return false;
    }

    // What lies between the headers and the pixels: the masks of a 40-byte
    // header with compression 3, or the colour table.
    size_t headersEnd = 14 + static_cast<size_t>(headerSize);
    Field red, green, blue, alpha;
    if (bits == 16 || bits == 32) {
        uint32_t masks[4] = {0, 0, 0, 0};
        if (compression == 3) {
            const uint8_t* m = d + 14 + 40;
            if (headerSize == 40) {
                headersEnd += 12;
                if (size < headersEnd) {
                    error = tooShort(size);
                    return false;
                }
            }
            for (int i = 0; i < 3; ++i) masks[i] = le32(m + 4 * i);
            if (headerSize >= 56) masks[3] = le32(m + 12);
        } else if (bits == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        }
        if (!makeField(masks[0], bits, false, red) || !makeField(masks[1], bits, false, green) ||
            !makeField(masks[2], bits, false, blue) || !makeField(masks[3], bits, true, alpha)) {
            error = support::formatText("the BMP colour masks %08x %08x %08x %08x are not bit fields of its %u-bit "
                                        "pixels",
                                        masks[0], masks[1], masks[2], masks[3], bits);
            return false;
        }
    }
    if (pixelOffset < headersEnd) {
        error = support::formatText("the BMP pixel offset %u lies inside its %zu bytes of headers", pixelOffset,
                                    headersEnd);
        return false;
    }
    // The colour table: as many entries as the header says (all the pixel
    // size can name when it says 0), as far as they lie before the pixels.
    const uint8_t* table = d + headersEnd;
    const size_t entryBytes = core ? 3 : 4;
    uint32_t tableSize = 0;
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        tableSize = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
        const size_t room = (pixelOffset - headersEnd) / entryBytes;
        if (room < tableSize) tableSize = static_cast<uint32_t>(room);
        if (tableSize == 0) {
            error = support::formatText("the BMP file has no colour table for its %u bits a pixel", bits);
            return false;
        }
    }

    const int64_t stride = (width * bits + 31) / 32 * 4;
    if (pixelOffset > size || static_cast<int64_t>(size - pixelOffset) < stride * height) {
        error = support::formatText("the BMP file is truncated: its pixels need %lld bytes from offset %u, the "
                                    "file has %zu",
                                    static_cast<long long>(stride * height), pixelOffset, size);
        return false;
    }

    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.channels = channels;
    picture.pixels.assign(w * h * channels, 0);
    for (size_t row = 0; row < h; ++row) {
        const uint8_t* in = d + pixelOffset + row * static_cast<size_t>(stride);
        uint8_t* out = picture.pixels.data() + (topDown ? row : h - 1 - row) * w * channels;
        for (size_t x = 0; x < w; ++x, out += channels) {
            uint8_t r, g, b, a = 255;
            if (bits <= 8) {
                const size_t bit = x * bits;
                const uint32_t index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= tableSize) {
                    error = support::formatText("the BMP pixel (%zu, %zu) is colour %u of a colour table of %u",
                                                x, topDown ? row : h - 1 - row, index, tableSize);
                    return false;
                }
                const uint8_t* entry = table + index * entryBytes;
                b = entry[0], g = entry[1], r = entry[2];
            } else if (bits == 24) {
                b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
            } else {
                const uint32_t v = bits == 16 ? le16(in + 2 * x) : le32(in + 4 * x);
                r = red.of(v), g = green.of(v), b = blue.of(v), a = alpha.of(v);
            }
            out[0] = r, out[1] = g, out[2] = b;
            if (channels == 4) out[3] = a;
        }
    }
    return true;
}

}  // namespace platform::pictures
