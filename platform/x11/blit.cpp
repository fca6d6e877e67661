/*
 * Implements a DirectDraw-style blit interface on top of Xlib, with XShm, XRender and XRandR where
 * the server has them. Enumeration hands out driver identities; creating a device decodes one into
 * a screen, and the device then makes surfaces that hold either an X drawable or an XImage in
 * system memory. Copies, stretches, fills and locks choose their route by which of the two each
 * side holds. A window has to be given with SetCooperativeLevel before a primary surface or a
 * vertical blank wait is possible. A palette set on the primary surface is kept in the device,
 * where fills and draw contexts of its other surfaces find it too. The entry points that consult
 * the test seam do so before their real work, so a test can force a result.
 */
#include "platform/x11/blit.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>

#include "platform/x11/display.h"
#include "platform/x11/vblank.h"
#include "platform/x11/window.h"

namespace platform {

// ---- test seam ----

namespace {

// A planned result for one kind of call: the first "after" calls pass, the next "times" calls
// return the code. With after 2 and times 1, calls one and two give DD_OK, call three the code and
// call four DD_OK again. A negative "times" is not counted down, so it lasts until cleared or
// replaced.
struct Injection {
    BlitResult code = DD_OK;
    int after = 0;
    int times = 0;
};

Injection gInjections[kBlitCallCount];
int gXErrorCountdown[kBlitCallCount] = {};  // calls until the refused request, 0: none

// Frees a pixmap ID that was allocated but given to no pixmap, which the server answers with
// BadPixmap. The request is only buffered here, so the error arrives during some later exchange
// with the server, as a real asynchronous error would.
void sendRefusedRequest() {
    if (Display* d = xDisplay()) XFreePixmap(d, XAllocID(d));
}
// Counts calls only while the seam is active; earlier calls leave no trace.
int gCallCounts[kBlitCallCount] = {};

// The injected result for this call, or DD_OK.
inline BlitResult seam(BlitCall call) {
    if (!gBlitSeamActive) [[likely]]
        return DD_OK;
    const int i = static_cast<int>(call);
    ++gCallCounts[i];
    // The error request is independent of the injected result: the call may still return DD_OK and
    // carry on, with the error arriving among its own requests.
    if (gXErrorCountdown[i] > 0 && --gXErrorCountdown[i] == 0) sendRefusedRequest();
    Injection& in = gInjections[i];
    if (in.times == 0) return DD_OK;
    if (in.after > 0) {
        --in.after;
        return DD_OK;
    }
    // Only a positive count runs down; a negative one stays as it is and keeps failing.
    if (in.times > 0) --in.times;
    return in.code;
}

}  // namespace

bool gBlitSeamActive = false;

// Replaces any earlier plan for the same call, including one partly used up. Call counts are left
// alone.
void injectBlitFailure(BlitCall call, BlitResult code, int after, int times) {
    gInjections[static_cast<int>(call)] = Injection{code, after, times};
    gBlitSeamActive = true;
}

void injectXError(BlitCall call, int after) {
    // Zero means that no error is planned, so the count is stored one higher: after 0 becomes 1
    // and hits the very next call, after 2 becomes 3 and hits the third.
    gXErrorCountdown[static_cast<int>(call)] = after + 1;
    gBlitSeamActive = true;
}

// Also resets the call counts, so a test has to read them before it calls this.
void clearBlitFailures() {
    for (Injection& in : gInjections) in = Injection{};
    for (int& n : gXErrorCountdown) n = 0;
    for (int& n : gCallCounts) n = 0;
    gBlitSeamActive = false;
}

int blitCallCount(BlitCall call) { return gCallCounts[static_cast<int>(call)]; }

// ---- drivers ----

namespace {

// Identity layout: byte 0 the kind, bytes 4..7 the screen number or the
// provider's XID (little-endian).
enum : uint8_t { kScreenDriver = 1, kProviderDriver = 2 };

// Packs the value lowest byte first, whatever the machine's byte order: 0x01200003 becomes 03 00
// 20 01 in bytes 4 to 7.
DriverIdentity makeIdentity(uint8_t kind, uint32_t value) {
    DriverIdentity id;
    id.bytes[0] = kind;
    for (int i = 0; i < 4; ++i) id.bytes[4 + i] = static_cast<uint8_t>(value >> (8 * i));
    return id;
}

uint32_t identityValue(const DriverIdentity& id) {
    uint32_t v = 0;
    // The cast comes before the shift because a byte is promoted to a signed int, which a high
    // byte shifted by 24 would overflow.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(id.bytes[4 + i]) << (8 * i);
    return v;
}

std::string serverText(Display* d) {
    char text[160];
    // A longer text is cut to 159 characters and stays terminated.
    std::snprintf(text, sizeof text, "%s X server release %d on %s", ServerVendor(d), VendorRelease(d),
                  DisplayString(d));
    return text;
}

// Two parallel lists: names[i] belongs to ids[i], so both must grow together.
struct ProviderList {
    std::vector<RRProvider> ids;
    std::vector<std::string> names;
};

// The XRandR providers of a screen that drive none of it (no CRTC, no
// output): a provider that drives a screen is that screen's driver, not
// another one.
ProviderList providersOf(Display* d, int screen) {
    ProviderList list;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(d, &eventBase, &errorBase) || !XRRQueryVersion(d, &major, &minor)) return list;
    // Providers came with RandR 1.4; on an older version the list stays empty, which callers take
    // as no extra drivers and not as an error.
    if (major < 1 || (major == 1 && minor < 4)) return list;
    // The "Current" form returns what the server already knows, without making it probe the
    // outputs again, which can be slow.
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, RootWindow(d, screen));
    if (!res) return list;
    if (XRRProviderResources* providers = XRRGetProviderResources(d, RootWindow(d, screen))) {
        for (int i = 0; i < providers->nproviders; ++i) {
            if (XRRProviderInfo* info = XRRGetProviderInfo(d, res, providers->providers[i])) {
                if (info->ncrtcs == 0 && info->noutputs == 0) {
                    list.ids.push_back(providers->providers[i]);
                    // A provider without a name still gets an empty entry, which keeps the two
                    // lists in step.
                    list.names.emplace_back(info->name ? info->name : "");
                }
                XRRFreeProviderInfo(info);
            }
        }
        XRRFreeProviderResources(providers);
    }
    XRRFreeScreenResources(res);
    return list;
}

}  // namespace

// Reports the default screen first, with a null identity, then the other screens, then the default
// screen's idle providers. A callback that returns false ends the walk, and that still counts as
// DD_OK. The identity and the strings are locals of this function, so a callback that wants to
// keep them must copy them.
BlitResult DirectDrawEnumerate(const DriverCallback& callback) {
    if (BlitResult r = seam(BlitCall::Enumerate)) return r;
    Display* d = xDisplay();
    if (!d) return DDERR_NODIRECTDRAWHW;
    const std::string server = serverText(d);
    const int primary = DefaultScreen(d);
    if (!callback(nullptr, server.c_str(), "display")) return DD_OK;
    for (int s = 0; s < ScreenCount(d); ++s) {
        // Already reported above with the null identity.
        if (s == primary) continue;
        const DriverIdentity id = makeIdentity(kScreenDriver, static_cast<uint32_t>(s));
        const std::string name = "screen " + std::to_string(s);
        const std::string description = server + ", " + name;
        if (!callback(&id, description.c_str(), name.c_str())) return DD_OK;
    }
    const ProviderList providers = providersOf(d, primary);
    for (size_t i = 0; i < providers.ids.size(); ++i) {
        const DriverIdentity id = makeIdentity(kProviderDriver, static_cast<uint32_t>(providers.ids[i]));
        const std::string description = "XRandR provider " + providers.names[i] + " of " + server;
        if (!callback(&id, description.c_str(), providers.names[i].c_str())) return DD_OK;
    }
    return DD_OK;
}

namespace {

// Puts the free functions and the static creation call behind the ws::Blitter interface. It holds
// no state, so one instance serves the whole program.
class X11Blitter final : public ws::Blitter {
public:
    // The call inside is qualified with the namespace because the plain name would find this
    // member again and recurse without end.
    BlitResult DirectDrawEnumerate(const DriverCallback& callback) override {
        return platform::DirectDrawEnumerate(callback);
    }
    BlitResult DirectDrawCreate(const DriverIdentity* identity, std::unique_ptr<BlitDevice>& device) override {
        return X11BlitDevice::DirectDrawCreate(identity, device);
    }
    int driverScreen(const DriverIdentity* identity) override { return platform::driverScreen(identity); }
};

}  // namespace

ws::Blitter& x11Blitter() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static X11Blitter blitter;
    return blitter;
}

// Gives a usable screen number in place of an error: a null identity, a provider or a screen
// number past the last one yields the default screen, and a missing display yields 0.
// DirectDrawCreate is stricter and refuses an unknown screen.
int driverScreen(const DriverIdentity* identity) {
    Display* d = xDisplay();
    if (!d) return 0;
    if (identity && identity->bytes[0] == kScreenDriver) {
        const int screen = static_cast<int>(identityValue(*identity));
        if (screen < ScreenCount(d)) return screen;
    }
    // A provider that drives no screen renders for the default one.
    return DefaultScreen(d);
}

// ---- device ----

struct X11BlitDevice::VblankHolder {
    // Empty until the first WaitForVerticalBlank, because it is made for a window and the device
    // has none when it is created.
    std::unique_ptr<VerticalBlank> wait;
};

// Turns an identity from the enumeration into a device; a null identity means the default screen.
// The caller's pointer is cleared first and filled only at the end, so it is null after any
// failure.
BlitResult X11BlitDevice::DirectDrawCreate(const DriverIdentity* identity, std::unique_ptr<BlitDevice>& device) {
    device.reset();
    if (BlitResult r = seam(BlitCall::Create)) return r;
    Display* d = xDisplay();
    if (!d) return DDERR_NODIRECTDRAWHW;
    std::unique_ptr<X11BlitDevice> dev(new X11BlitDevice());
    dev->screen_ = DefaultScreen(d);
    if (identity) {
        const uint32_t value = identityValue(*identity);
        if (identity->bytes[0] == kScreenDriver) {
            if (static_cast<int>(value) >= ScreenCount(d)) return DDERR_NODIRECTDRAWHW;
            dev->screen_ = static_cast<int>(value);
        } else if (identity->bytes[0] == kProviderDriver) {
            // The providers are listed again here, so an identity is refused if its provider has
            // gone, or has begun to drive an output, since it was enumerated. An accepted provider
            // leaves the device on the default screen.
            const ProviderList providers = providersOf(d, dev->screen_);
            if (std::find(providers.ids.begin(), providers.ids.end(), value) == providers.ids.end())
                return DDERR_NODIRECTDRAWHW;
        } else {
            return DDERR_INVALIDPARAMS;
        }
    }
    dev->bitsPerPixel_ = bitsPerPixelOfDepth(DefaultDepth(d, dev->screen_));
    // XQueryExtension needs somewhere to put these three numbers; only its yes or no is used. The
    // answers are kept in caps_, so that creating or stretching a surface does not have to ask the
    // server again.
    int opcode = 0, event = 0, error = 0;
    dev->caps_.render = XQueryExtension(d, "RENDER", &opcode, &event, &error);
    dev->caps_.sharedMemory = XShmQueryExtension(d);
    dev->caps_.present = XQueryExtension(d, "Present", &opcode, &event, &error);
    dev->vblank_ = std::make_unique<VblankHolder>();
    device = std::move(dev);
    return DD_OK;
}

// Defaulted here and not in the class, since destroying the holder needs the complete VblankHolder
// type.
X11BlitDevice::~X11BlitDevice() = default;

// Hardware and emulation get the same answer, as one set of capabilities describes the device.
// Either pointer may be null, but not both.
BlitResult X11BlitDevice::GetCaps(DriverCaps* driver, DriverCaps* emulation) {
    if (BlitResult r = seam(BlitCall::GetCaps)) return r;
    if (!driver && !emulation) return DDERR_INVALIDPARAMS;
    if (driver) *driver = caps_;
    if (emulation) *emulation = caps_;
    return DD_OK;
}

// Binds the device to one shown window and records its size. The window itself is not changed.
// Calling again with the same window refreshes the size, but a primary surface that already exists
// keeps the size it was made with.
BlitResult X11BlitDevice::SetCooperativeLevel(ws::MainWindow& mainWindow, uint32_t flags) {
    if (BlitResult r = seam(BlitCall::SetCooperativeLevel)) return r;
    auto* programWindow = dynamic_cast<ProgramWindow*>(&mainWindow);
    if (!programWindow) return DDERR_INVALIDOBJECT;  // not a window of this display
    ProgramWindow& window = *programWindow;
    // Exclusive mode is accepted only together with full screen.
    if ((flags & DDSCL_EXCLUSIVE) && !(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
    if (!window.shown()) return DDERR_INVALIDPARAMS;
    const Window xid = window.xid();
    // Primary surfaces and the vertical blank wait may already be tied to the first window, so a
    // second one is refused.
    if (window_ && window_ != xid) return DDERR_HWNDALREADYSET;
    // The window, and so the primary surface, must be on the driver's
    // screen: a copy between screens is refused by the server.
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(xDisplay(), xid, &attrs) || !attrs.screen ||
        XScreenNumberOfScreen(attrs.screen) != screen_)
        return DDERR_INVALIDPARAMS;
    window_ = xid;
    windowWidth_ = window.width();
    windowHeight_ = window.height();
    return DD_OK;
}

namespace {

// A GC that sends no exposure events for copies.
GC createGC(Display* d, Drawable drawable) {
    XGCValues values;
    // By default a GC makes the server answer each XCopyArea with a GraphicsExpose or NoExpose
    // event, which would fill the event queue during steady drawing.
    values.graphics_exposures = False;
    return XCreateGC(d, drawable, GCGraphicsExposures, &values);
}

// A pixmap of the screen's depth; 0 when the server refuses it (BadAlloc
// arrives only at the next round trip, so this waits for the answer).
Pixmap createCheckedPixmap(Display* d, int screen, int width, int height) {
    // The trap has to be in place before the request is sent. XCreatePixmap returns an ID whether
    // or not the server can make the pixmap, so the ID alone proves nothing.
    XErrorTrap trap;
    const Pixmap pixmap = XCreatePixmap(d, RootWindow(d, screen), static_cast<unsigned>(width),
                                        static_cast<unsigned>(height),
                                        static_cast<unsigned>(DefaultDepth(d, screen)));
    return trap.failed() ? 0 : pixmap;
}

// Both pointers are set or both are null. Whoever receives them owns them; a surface gives them
// back in its destructor.
struct SharedImage {
    XImage* image = nullptr;
    XShmSegmentInfo* info = nullptr;
};

// An image in a shared memory segment that the server has attached; none,
// with every step undone, when any step fails.
SharedImage createSharedImage(Display* d, int screen, int width, int height) {
    // On the heap because XShmCreateImage stores this address in the image, so the structure must
    // neither move nor go before the image does.
    auto info = std::make_unique<XShmSegmentInfo>();
    XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)),
                                    ZPixmap, nullptr, info.get(), static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
    if (!image) return {};
    const auto dropImage = [image] {
        // The pixels belong to the segment and are let go through shmdt, so the image gives up its
        // pointer before it is destroyed.
        image->data = nullptr;
        XDestroyImage(image);
    };
    // Uses the row length Xlib chose, padding included. The product is made in size_t because the
    // largest surface at 4 bytes per pixel, 131068 * 32767, is beyond a signed 32-bit int.
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * image->height;
    info->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info->shmid < 0) {
        dropImage();
        return {};
    }
    info->shmaddr = image->data = static_cast<char*>(shmat(info->shmid, nullptr, 0));
    // shmat reports failure with the address -1, not with null. Nothing is attached then, so
    // removing the segment frees it at once.
    if (info->shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(info->shmid, IPC_RMID, nullptr);
        dropImage();
        return {};
    }
    // The server needs write access too: readBackInto has it store pixels into the segment.
    info->readOnly = False;
    bool attached;
    {
        // The attach is an ordinary request whose refusal comes back as an X error. The answer
        // must be in before the segment is marked for removal below, since a system may refuse to
        // attach one that is already marked.
        XErrorTrap trap;
        XShmAttach(d, info.get());
        attached = !trap.failed();
    }
    // Marked for removal at once: the segment goes when both sides have let
    // go of it, also if the program is killed.
    shmctl(info->shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(info->shmaddr);
        dropImage();
        return {};
    }
    return {image, info.release()};
}

// A zero-filled image in our own memory; null when there is no memory.
XImage* createLocalImage(Display* d, int screen, int width, int height) {
    // Created without data, and with 0 for the row length, so that Xlib works out bytes_per_line
    // with rows padded to 32 bits; the buffer is then sized from that.
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)),
                                 ZPixmap, 0, nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 32, 0);
    if (!image) return nullptr;
    // Taken from the C heap because XDestroyImage hands the data to free.
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), image->height));
    if (!image->data) {
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

// The width and height count only when their flags are set. The upper limit follows from X
// coordinates being signed 16-bit numbers: pixels past 32767 could not be addressed.
bool validSurfaceSize(const SurfaceDesc& desc) {
    return (desc.flags & DDSD_WIDTH) && (desc.flags & DDSD_HEIGHT) && desc.width > 0 && desc.height > 0 &&
           desc.width <= 32767 && desc.height <= 32767;
}

}  // namespace

// The interface form of createSurface. The caller's pointer is replaced even on failure, so an old
// surface held there is destroyed and null remains.
BlitResult X11BlitDevice::CreateSurface(const SurfaceDesc& desc, std::unique_ptr<BlitSurface>& surface) {
    std::unique_ptr<X11BlitSurface> made;
    const BlitResult r = createSurface(desc, made);
    surface = std::move(made);
    return r;
}

// Chooses the storage from the caps: the window for a primary surface, an XImage for system
// memory, a pixmap for all else. stretchInto makes its staging pixmaps here too, so they count as
// CreateSurface calls and can be made to fail by the seam.
BlitResult X11BlitDevice::createSurface(const SurfaceDesc& desc, std::unique_ptr<X11BlitSurface>& out) {
    out.reset();
    if (BlitResult r = seam(BlitCall::CreateSurface)) return r;
    if (!(desc.flags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    // Comes before the size check because a primary surface takes the window's recorded size and
    // ignores the one in the description.
    if (desc.caps & DDSCAPS_PRIMARYSURFACE) return createPrimarySurface(out);
    if (!validSurfaceSize(desc)) return DDERR_INVALIDPARAMS;
    if (desc.caps & DDSCAPS_SYSTEMMEMORY) return createSystemMemorySurface(desc.width, desc.height, out);
    return createVideoMemorySurface(desc.width, desc.height, out);
}

// Wraps the program's window without owning it; ownsPixmap_ is not set, so destroying the surface
// leaves the window alone. The primary_ mark is what lets SetPalette accept this surface.
BlitResult X11BlitDevice::createPrimarySurface(std::unique_ptr<X11BlitSurface>& out) {
    if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
    out = drawableSurface(window_, windowWidth_, windowHeight_);
    out->primary_ = true;
    return DD_OK;
}

// The new pixmap's contents are undefined until something is drawn, unlike a local image, which
// starts as zeros.
BlitResult X11BlitDevice::createVideoMemorySurface(int width, int height, std::unique_ptr<X11BlitSurface>& out) {
    const Pixmap pixmap = createCheckedPixmap(xDisplay(), screen_, width, height);
    if (!pixmap) return DDERR_OUTOFVIDEOMEMORY;
    out = drawableSurface(pixmap, width, height);
    out->ownsPixmap_ = true;
    return DD_OK;
}

BlitResult X11BlitDevice::createSystemMemorySurface(int width, int height, std::unique_ptr<X11BlitSurface>& out) {
    Display* d = xDisplay();
    std::unique_ptr<X11BlitSurface> s(new X11BlitSurface(*this));
    s->width_ = width;
    s->height_ = height;
    // A failed attempt at shared memory is not an error: the image stays null and the local image
    // below takes its place.
    if (caps_.sharedMemory) {
        const SharedImage shared = createSharedImage(d, screen_, width, height);
        s->image_ = shared.image;
        s->shmInfo_ = shared.info;
        s->shared_ = shared.image != nullptr;
    }
    if (!s->image_) {
        // No shared memory with the server (a remote display): an image in
        // our memory, sent with each copy.
        s->image_ = createLocalImage(d, screen_, width, height);
        if (!s->image_) return DDERR_OUTOFMEMORY;
    }
    s->gc_ = createGC(d, RootWindow(d, screen_));
    out = std::move(s);
    return DD_OK;
}

// Wraps a window or a pixmap alike. It does not take ownership; the caller marks that afterwards
// where it applies.
std::unique_ptr<X11BlitSurface> X11BlitDevice::drawableSurface(Drawable drawable, int width, int height) {
    Display* d = xDisplay();
    std::unique_ptr<X11BlitSurface> s(new X11BlitSurface(*this));
    s->drawable_ = drawable;
    s->width_ = width;
    s->height_ = height;
    s->gc_ = createGC(d, drawable);
    if (caps_.render) {
        // If the visual has no matching format, picture_ stays empty and plain copies still work,
        // but a stretch from this surface is refused.
        if (XRenderPictFormat* format = XRenderFindVisualFormat(d, DefaultVisual(d, screen_))) {
            XRenderPictureAttributes attrs;
            attrs.repeat = RepeatNone;
            s->picture_ = XRenderCreatePicture(d, drawable, format, CPRepeat, &attrs);
        }
    }
    // Made only for surfaces with a drawable, which is why GetDC on a system memory surface
    // answers DDERR_CANTCREATEDC.
    s->dc_ = std::make_unique<X11DrawContext>(drawable);
    return s;
}

X11BlitPalette::~X11BlitPalette() = default;

// Accepts only 8-bit palettes, and reads all 256 entries, so the array must be that long.
BlitResult X11BlitDevice::CreatePalette(uint32_t caps, const PaletteColour entries[256],
                                        std::unique_ptr<BlitPalette>& out) {
    out.reset();
    if (BlitResult r = seam(BlitCall::CreatePalette)) return r;
    if (!(caps & DDPCAPS_8BIT) || !entries) return DDERR_INVALIDPARAMS;
    std::unique_ptr<X11BlitPalette> p(new X11BlitPalette());
    p->palette_ = X11Palette::create(entries, 256);
    if (!p->palette_) return DDERR_OUTOFMEMORY;
    out = std::move(p);
    return DD_OK;
}

// Supports only waiting for the start of the blank. The wait object is made on the first call and
// reused; if making it fails, the next call tries again.
BlitResult X11BlitDevice::WaitForVerticalBlank(uint32_t flags) {
    if (BlitResult r = seam(BlitCall::WaitForVerticalBlank)) return r;
    if (flags != DDWAITVB_BLOCKBEGIN) return DDERR_UNSUPPORTED;
    if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
    if (!vblank_->wait) {
        vblank_->wait = VerticalBlank::create(window_);
        if (!vblank_->wait) return DDERR_NOVSYNCHW;
    }
    return vblank_->wait->wait() ? DD_OK : DDERR_NOVSYNCHW;
}

// ---- surfaces ----

X11BlitSurface::~X11BlitSurface() {
    Display* d = xDisplay();
    // The draw context, the picture and the GC were all made for the drawable, so they go before
    // it.
    dc_.reset();
    if (picture_) XRenderFreePicture(d, picture_);
    if (gc_) XFreeGC(d, gc_);
    if (ownsPixmap_) XFreePixmap(d, drawable_);
    if (image_) {
        if (shared_) {
            // Undone in order: the server detaches, the sync makes sure it has done so, then this
            // side detaches and the description is deleted. Only then is the image destroyed, with
            // its pointer to the unmapped pixels cleared.
            auto* info = static_cast<XShmSegmentInfo*>(shmInfo_);
            XShmDetach(d, info);
            XSync(d, False);  // the server lets go before the memory does
            shmdt(info->shmaddr);
            delete info;
            image_->data = nullptr;
        }
        XDestroyImage(image_);  // frees data of an unshared image
    }
}

namespace {

// Only tests and changes nothing: the rectangle must be non-empty and wholly inside. Right and
// bottom are exclusive, so on a 640 wide surface a right edge of 640 passes and 641 fails.
bool clipToSurface(BlitRect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.right > r.left &&
           r.bottom > r.top;
}

}  // namespace

// Copies without scaling, by one of five routes. Both rectangles must have the same size and lie
// inside their surfaces, which callers check first. For a drawable target DD_OK means that the
// request was issued, as the server's errors arrive later.
BlitResult X11BlitSurface::copyInto(const BlitRect& dest, X11BlitSurface& source, const BlitRect& src) {
    if (!drawable()) {
        if (source.drawable()) return readBackInto(dest, source, src);
        return copyImageRows(dest, source, src);
    }
    Display* d = xDisplay();
    const unsigned w = static_cast<unsigned>(src.width()), h = static_cast<unsigned>(src.height());
    if (source.drawable()) {
        // The pixels stay in the server; only the request travels.
        XCopyArea(d, source.drawable_, drawable_, gc_, src.left, src.top, w, h, dest.left, dest.top);
    } else if (source.shared_) {
        // The server reads the pixels out of the segment. The final False asks for no completion
        // event.
        XShmPutImage(d, drawable_, gc_, source.image_, src.left, src.top, dest.left, dest.top, w, h, False);
    } else {
        XPutImage(d, drawable_, gc_, source.image_, src.left, src.top, dest.left, dest.top, w, h);
    }
    return DD_OK;
}

// Into system memory from a window or pixmap: the server sends the pixels
// back, through the shared segment when the copy fills the whole image.
BlitResult X11BlitSurface::readBackInto(const BlitRect& dest, X11BlitSurface& source, const BlitRect& src) {
    Display* d = xDisplay();
    const unsigned w = static_cast<unsigned>(src.width()), h = static_cast<unsigned>(src.height());
    // XShmGetImage takes its size from the image and starts at the image's first pixel, so a
    // partial or shifted copy has to go through XGetSubImage, which accepts a position.
    const bool wholeImage = dest.left == 0 && dest.top == 0 && static_cast<int>(w) == width_ &&
                            static_cast<int>(h) == height_;
    if ((source.shared_ || shared_) && wholeImage)
        return XShmGetImage(d, source.drawable_, image_, src.left, src.top, AllPlanes) ? DD_OK : E_FAIL;
    if (!XGetSubImage(d, source.drawable_, src.left, src.top, w, h, AllPlanes, ZPixmap, image_, dest.left, dest.top))
        return E_FAIL;
    return DD_OK;
}

// System memory to system memory, row by row; both images must have the
// same pixel size.
BlitResult X11BlitSurface::copyImageRows(const BlitRect& dest, const X11BlitSurface& source, const BlitRect& src) {
    const int bytesPerPixel = image_->bits_per_pixel / 8;
    // Below 8 bits per pixel the division gives 0 and pixels have no byte address of their own, so
    // such images are refused.
    if (bytesPerPixel <= 0 || source.image_->bits_per_pixel != image_->bits_per_pixel) return DDERR_UNSUPPORTED;
    const size_t rowBytes = static_cast<size_t>(src.width()) * bytesPerPixel;
    for (int y = 0; y < src.height(); ++y) {
        // Each image steps by its own bytes_per_line, as padding may differ between them. At 32
        // bits per pixel, 100 pixels move as 400 bytes.
        std::memmove(image_->data + (dest.top + y) * image_->bytes_per_line + dest.left * bytesPerPixel,
                     source.image_->data + (src.top + y) * source.image_->bytes_per_line + src.left * bytesPerPixel,
                     rowBytes);
    }
    return DD_OK;
}

namespace {

// Draws src of one picture onto dest of another, scaled: through a
// transform that maps destination pixels to source pixels, in 16.16 fixed
// point, which is reset to the identity afterwards.
void compositeScaled(Display* d, Picture from, const BlitRect& src, Picture to, const BlitRect& dest) {
    // Source size over destination size, as the transform runs from destination to source.
    // Widening 320 pixels to 640 gives 0.5; with src.left 8, destination pixel 10 has its centre
    // at 10.5 * 0.5 + 8 = 13.25 and so takes source pixel 13.
    const double sx = static_cast<double>(src.width()) / dest.width();
    const double sy = static_cast<double>(src.height()) / dest.height();
    XTransform scale = {{{XDoubleToFixed(sx), 0, XDoubleToFixed(src.left)},
                         {0, XDoubleToFixed(sy), XDoubleToFixed(src.top)},
                         {0, 0, XDoubleToFixed(1.0)}}};
    XRenderSetPictureTransform(d, from, &scale);
    // PictOpSrc replaces the target's pixels without blending. The source position is 0, 0 because
    // the transform already carries src.left and src.top.
    XRenderComposite(d, PictOpSrc, from, None, to, 0, 0, 0, 0, dest.left, dest.top,
                     static_cast<unsigned>(dest.width()), static_cast<unsigned>(dest.height()));
    XTransform identity = {{{XDoubleToFixed(1), 0, 0}, {0, XDoubleToFixed(1), 0}, {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(d, from, &identity);
}

}  // namespace

// Without RENDER a stretch into system memory is made here: the source
// read back once and each destination pixel taken from the source pixel
// the same 16.16 mapping as XRender's lands on.
BlitResult X11BlitSurface::stretchIntoImage(const BlitRect& dest, X11BlitSurface& source, const BlitRect& src) {
    XImage* from = source.image_;
    XImage* fetched = nullptr;
    int fromLeft = src.left, fromTop = src.top;
    if (source.drawable()) {
        fetched = XGetImage(xDisplay(), source.drawable_, src.left, src.top, static_cast<unsigned>(src.width()),
                            static_cast<unsigned>(src.height()), AllPlanes, ZPixmap);
        if (!fetched) return E_FAIL;
        from = fetched;
        // The fetched image holds just the source rectangle, so its pixels count from 0.
        fromLeft = fromTop = 0;
    }
    // Pixel values are carried over unconverted, which makes sense only between images of the same
    // pixel size.
    if (from->bits_per_pixel != image_->bits_per_pixel) {
        if (fetched) XDestroyImage(fetched);
        return DDERR_UNSUPPORTED;
    }
    // Sampling at pixel centres, (x + 1/2) * step, is written as (2x + 1) * step with one more bit
    // shifted out. For 320 to 640 the step is 32768, and x = 3 gives 7 * 32768 >> 17 = 1. The last
    // x stays below the source width, so no read leaves the rectangle. The products need 64 bits.
    const int64_t stepX = (static_cast<int64_t>(src.width()) << 16) / dest.width();
    const int64_t stepY = (static_cast<int64_t>(src.height()) << 16) / dest.height();
    for (int y = 0; y < dest.height(); ++y) {
        const int sy = fromTop + static_cast<int>(((2 * y + 1) * stepY) >> 17);
        for (int x = 0; x < dest.width(); ++x) {
            const int sx = fromLeft + static_cast<int>(((2 * x + 1) * stepX) >> 17);
            XPutPixel(image_, dest.left + x, dest.top + y, XGetPixel(from, sx, sy));
        }
    }
    if (fetched) XDestroyImage(fetched);
    return DD_OK;
}

BlitResult X11BlitSurface::stretchInto(const BlitRect& dest, X11BlitSurface& source, const BlitRect& src) {
    // Without RENDER nothing here can scale onto a window or pixmap, so only a system memory
    // target is served.
    if (!device_.caps_.render) return drawable() ? DDERR_UNSUPPORTED : stretchIntoImage(dest, source, src);
    // XRender scales only between drawables: a source in system memory is
    // copied into a pixmap first, and a destination in system memory is
    // drawn through a pixmap that is then copied into it.
    std::unique_ptr<X11BlitSurface> stagedSource, stagedTarget;
    X11BlitSurface* from = &source;
    BlitRect fromRect = src;
    if (!source.drawable()) {
        // With neither the primary nor the system memory flag set, createSurface makes a pixmap,
        // just large enough for the source rectangle.
        SurfaceDesc desc{DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, src.width(), src.height()};
        if (BlitResult r = device_.createSurface(desc, stagedSource)) return r;
        fromRect = BlitRect{0, 0, src.width(), src.height()};
        stagedSource->copyInto(fromRect, source, src);
        from = stagedSource.get();
    }
    if (!from->picture_) return DDERR_UNSUPPORTED;
    if (drawable()) {
        compositeScaled(xDisplay(), from->picture_, fromRect, picture_, dest);
        return DD_OK;
    }
    // The staging target has the final size, so the scaling is finished in the server and the read
    // back is a plain copy. Both staging surfaces may be destroyed on return, because the server
    // handles the requests in order and draws before it frees.
    SurfaceDesc desc{DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, dest.width(), dest.height()};
    if (BlitResult r = device_.createSurface(desc, stagedTarget)) return r;
    const BlitRect all{0, 0, dest.width(), dest.height()};
    compositeScaled(xDisplay(), from->picture_, fromRect, stagedTarget->picture_, all);
    copyInto(dest, *stagedTarget, all);
    return DD_OK;
}

// Takes a finished pixel value, not a colour. XPutPixel handles the image's pixel size and byte
// order.
void X11BlitSurface::fillImage(const BlitRect& dest, uint32_t value) {
    for (int y = dest.top; y < dest.bottom; ++y)
        for (int x = dest.left; x < dest.right; ++x) XPutPixel(image_, x, y, value);
}

namespace {
// The address that marks this back end's surfaces.
const char kX11Surfaces = 0;
}  // namespace

X11BlitSurface::X11BlitSurface(X11BlitDevice& device) : BlitSurface(&kX11Surfaces), device_(device), display_(xDisplay()) {}



// Places the source rectangle, or the whole source if none is given, unscaled at x, y. Nothing is
// clipped: a 100 pixel wide source at x = 600 on a 640 wide surface is refused.
BlitResult X11BlitSurface::bltFastChecked(int x, int y, BlitSurface* from, const BlitRect* srcRect, uint32_t flags) {
    if (BlitResult r = seam(BlitCall::BltFast)) return r;
    if (!from) return DDERR_INVALIDPARAMS;
    // Must come before the cast, because static_cast checks nothing and a surface of another kind
    // would be read with the wrong layout.
    if (!sameFamily(from)) return DDERR_INVALIDOBJECT;
    auto* source = static_cast<X11BlitSurface*>(from);
    BlitRect src = srcRect ? *srcRect : BlitRect{0, 0, source->width_, source->height_};
    if (!clipToSurface(src, source->width_, source->height_)) return DDERR_INVALIDPARAMS;
    BlitRect dest{x, y, x + src.width(), y + src.height()};
    if (!clipToSurface(dest, width_, height_)) return DDERR_INVALIDPARAMS;
    return copyInto(dest, *source, src);
}

BlitResult X11BlitSurface::Blt(const BlitRect* destRect, BlitSurface* from, const BlitRect* srcRect, uint32_t flags,
                               uint32_t fillColour) {
    if (BlitResult r = seam(BlitCall::Blt)) return r;
    BlitRect dest = destRect ? *destRect : BlitRect{0, 0, width_, height_};
    if (!clipToSurface(dest, width_, height_)) return DDERR_INVALIDPARAMS;
    // A fill needs no source, so it is settled before the source pointer is looked at.
    if (flags & DDBLT_COLORFILL) {
        const int bits = device_.bitsPerPixel_;
        uint32_t value = fillColour;
        // Shifting a 32-bit value by 32 is undefined, so full-width pixels skip the mask. At 16
        // bits 0x12345678 becomes 0x5678; at 8 bits the result is an index from 0 to 255, which
        // the palette can then turn into its pixel.
        if (bits < 32) {
            value &= (1u << bits) - 1;
            if (device_.fillPalette_) value = static_cast<uint32_t>(device_.fillPalette_->pixel(static_cast<int>(value)));
        }
        if (!drawable()) {
            fillImage(dest, value);
            return DD_OK;
        }
        Display* d = xDisplay();
        // The colour is left in the GC, as the copies in copyInto do not use the foreground.
        XSetForeground(d, gc_, value);
        XFillRectangle(d, drawable_, gc_, dest.left, dest.top, static_cast<unsigned>(dest.width()),
                       static_cast<unsigned>(dest.height()));
        return DD_OK;
    }
    if (!from) return DDERR_INVALIDPARAMS;
    if (!sameFamily(from)) return DDERR_INVALIDOBJECT;
    auto* source = static_cast<X11BlitSurface*>(from);
    BlitRect src = srcRect ? *srcRect : BlitRect{0, 0, source->width_, source->height_};
    if (!clipToSurface(src, source->width_, source->height_)) return DDERR_INVALIDPARAMS;
    // Equal sizes take the plain copy, which also works without RENDER.
    if (src.width() == dest.width() && src.height() == dest.height()) return copyInto(dest, *source, src);
    return stretchInto(dest, *source, src);
}

BlitResult X11BlitSurface::GetDC(DrawContext** dc) {
    // Cleared before any check, so the caller never keeps an old pointer after a failure.
    if (dc) *dc = nullptr;
    if (BlitResult r = seam(BlitCall::GetDC)) return r;
    if (!dc) return DDERR_INVALIDPARAMS;
    if (!dc_) return DDERR_CANTCREATEDC;
    // Selected on each call, since SetPalette may have changed the device's palette since the last
    // one. The context stays the surface's own and is the same object each time.
    dc_->selectPalette(device_.palette_);
    *dc = dc_.get();
    return DD_OK;
}

// Only checks that the context is this surface's. The test for null matters for a surface without
// a context, where null would otherwise match.
BlitResult X11BlitSurface::ReleaseDC(DrawContext* dc) { return dc == dc_.get() && dc ? DD_OK : DDERR_INVALIDPARAMS; }

// Gives out the first 32 bits of pixels and the pixel size, not access to the pixels. A second
// Lock before Unlock is answered with DDERR_WASSTILLDRAWING.
BlitResult X11BlitSurface::Lock(uint32_t* firstWord, int* rgbBitCount) {
    if (BlitResult r = seam(BlitCall::Lock)) return r;
    if (!firstWord || !rgbBitCount) return DDERR_INVALIDPARAMS;
    if (locked_) return DDERR_WASSTILLDRAWING;
    const int bpp = image_ ? image_->bits_per_pixel : device_.bitsPerPixel_;
    // The number of pixels in a 32-bit word: 4 at 8 bits, 2 at 16, 1 at 32. The inner max avoids a
    // division by zero, and a surface narrower than that supplies just the pixels it has.
    const int perWord = std::max(1, 32 / std::max(1, bpp));
    const int count = std::min(perWord, width_);
    uint32_t word = 0;
    if (image_) {
        // A row shorter than four bytes fills only part of the word; the rest stays zero.
        std::memcpy(&word, image_->data, std::min<size_t>(4, static_cast<size_t>(image_->bytes_per_line)));
    } else {
        XImage* row = XGetImage(xDisplay(), drawable_, 0, 0, static_cast<unsigned>(count), 1, AllPlanes, ZPixmap);
        if (!row) return DDERR_SURFACELOST;
        for (int i = 0; i < count; ++i) {
            const uint32_t pixel = static_cast<uint32_t>(XGetPixel(row, i, 0));
            // The first pixel goes into the lowest bits: at 16 bits, 0x1234 followed by 0x5678
            // gives 0x56781234. Full-width pixels take the other branch because a shift by 32 is
            // undefined.
            word |= bpp >= 32 ? pixel : (pixel & ((1u << bpp) - 1)) << (i * bpp);
        }
        XDestroyImage(row);
    }
    *firstWord = word;
    *rgbBitCount = bpp;
    // Set only once everything has succeeded, so a failed Lock needs no Unlock.
    locked_ = true;
    return DD_OK;
}

// Nothing is written back, as Lock handed out a copy. This call does not pass through the seam, so
// it is neither counted nor made to fail.
BlitResult X11BlitSurface::Unlock() {
    if (!locked_) return DDERR_INVALIDPARAMS;
    locked_ = false;
    return DD_OK;
}

BlitResult X11BlitSurface::Restore() {
    if (BlitResult r = seam(BlitCall::Restore)) return r;
    return DD_OK;  // X keeps pixmaps, windows and shared images: nothing is ever lost
}

BlitResult X11BlitSurface::SetColorKey(uint32_t flags, uint32_t lowValue, uint32_t highValue) {
    if (BlitResult r = seam(BlitCall::SetColorKey)) return r;
    if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;
    keyLow_ = lowValue;
    keyHigh_ = highValue;
    hasKey_ = true;
    return DD_OK;
}

// Reports the size given at creation; a primary surface does not follow a later resize of its
// window.
BlitResult X11BlitSurface::GetSurfaceDesc(int* width, int* height) {
    if (BlitResult r = seam(BlitCall::GetSurfaceDesc)) return r;
    if (!width || !height) return DDERR_INVALIDPARAMS;
    *width = width_;
    *height = height_;
    return DD_OK;
}

// Sets the palette for the whole device, though only the primary surface accepts it. The device
// keeps a plain pointer into the given object, so the palette has to outlive its use there. A
// refused palette leaves the current one in place.
BlitResult X11BlitSurface::SetPalette(BlitPalette* given) {
    if (BlitResult r = seam(BlitCall::SetPalette)) return r;
    if (!primary_) return DDERR_UNSUPPORTED;
    if (!given) return DDERR_INVALIDPARAMS;
    auto* palette = dynamic_cast<X11BlitPalette*>(given);
    if (!palette) return DDERR_INVALIDOBJECT;
    // A display of 8 bits per pixel shows a palette: through a colormap of
    // its own where the visual's colormaps can hold one, else each entry in
    // the pixel the palette found for it (fills then name entries through
    // it). Other modes have none.
    const bool own = palette->palette().ownColormap();
    if (!own && device_.bitsPerPixel_ != 8) return DDERR_INVALIDPIXELFORMAT;
    if (own) palette->palette_->realizeFor(drawable_);
    device_.palette_ = palette->palette_.get();
    // With a colormap of its own the index is already the pixel, so fills need no lookup;
    // otherwise Blt translates each index through this palette.
    device_.fillPalette_ = own ? nullptr : device_.palette_;
    return DD_OK;
}

}  // namespace platform
