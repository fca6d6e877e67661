// The one copy of the stb_image decoder in the suite: every program that
// reads picture files (BMP, PNG, JPEG, ...) links this library.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
