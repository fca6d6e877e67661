/*
 * Finds an embedded picture by scanning a static table; the returned pointer stays valid for the
 * whole run and is not the caller's to free.
 */
#include "flitterdeck/resources/pictures.h"

#include <strings.h>

namespace flitterdeck {

const BitmapResource* findBitmapResource(const char* name) {
    static const BitmapResource resources[] = {
        {"B128X64", kPictureB128x64, sizeof kPictureB128x64},
        {"B256X256", kPictureB256x256, sizeof kPictureB256x256},
    };
    if (!name) return nullptr;
    for (const BitmapResource& r : resources)
        if (strcasecmp(r.name, name) == 0) return &r;
    return nullptr;
}

}  // namespace flitterdeck
