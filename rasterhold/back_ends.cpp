/*
 * Settles which display system a run uses and fills the state with the matching window system,
 * drawing factories and record callback. openBackEnd lets support::chooseBackend decide, lending
 * it a probe that may open a Wayland connection, and then hands over to useWayland or
 * openX11BackEnd. The Wayland side keeps two file-level objects because its callbacks capture
 * nothing. Once Wayland is chosen, a failure there ends the attempt and does not fall back to X11.
 */
#include "rasterhold/back_ends.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/widgets.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/image_blit.h"
#include "platform/x11/window_system.h"
#include "support/run_record.h"
#include "platform/x11/run_record_x11.h"
#ifdef RASTERHOLD_WAYLAND
#include "platform/wayland/pictures.h"
#include "platform/wayland/window_system.h"
#endif

namespace rasterhold {

namespace {

void describeX11Display(support::RunRecord& record) {
    if (Display* display = platform::xDisplay()) record.setSetup("display", support::displaySetup(display));
}

#ifdef RASTERHOLD_WAYLAND
// Does not own its target: the state's windowSystem does, so this pointer is good only while that
// object lives.
platform::wayland::WaylandWindowSystem* gWayland = nullptr;
platform::wayland::WaylandPictureDisplay gWaylandPictures;

// The compositor's part, and what became of the window's frames: how many
// the program committed and the compositor presented or discarded, and the
// refresh measured from the presentations.
void describeWaylandDisplay(support::RunRecord& record) {
    if (!gWayland) return;
    gWayland->describeDisplay(record);
    // The display entry is copied, extended and stored again under the same key. describeDisplay
    // has to run first, or the copy would lack the compositor's part.
    nlohmann::json display = record.json()["setup"]["display"];
    const platform::wayland::FrameCounts frames = gWaylandPictures.frameCounts();
    display["frames"] = {{"committed", frames.committed},
                         {"presented", frames.presented},
                         {"discarded", frames.discarded}};
    // With no refresh measured the field is left out, so a reader of the record never meets a rate
    // of zero.
    if (frames.refreshHz > 0) display["frames"]["measured_refresh_hz"] = frames.refreshHz;
    record.setSetup("display", std::move(display));
}

void useWayland(RasterholdState& s, std::unique_ptr<platform::ws::WindowSystem> windowSystem) {
    // The cast is unchecked, so callers must pass a Wayland window system. It comes before the
    // move, after which windowSystem.get() would return null.
    gWayland = static_cast<platform::wayland::WaylandWindowSystem*>(windowSystem.get());
    s.windowSystem = std::move(windowSystem);
    s.canvas = nullptr;
    s.pictureDisplay = &gWaylandPictures;
    s.widgets = nullptr;
    s.describeDisplay = describeWaylandDisplay;
    // A compositor gone mid-run ends it as a lost X server does: the image
    // files go, the log keeps what it had, status 2; no figure is taken
    // from frames that nobody showed.
    gWaylandPictures.onLost = [] { gWayland->endForLostDisplay("rasterhold"); };
}
#endif

}  // namespace

// A failed open leaves exitStatus alone; openBackEnd sets it to 2, and other callers choose their
// own status.
bool openX11BackEnd(RasterholdState& s) {
    s.windowSystem = platform::x11::openWindowSystem();
    if (!s.windowSystem) return false;
    // The images' pixels are packed from their red, green and blue.
    platform::useLinearColormaps();
    platform::plainTextOnColormappedScreens();
    s.canvas = &platform::x11Canvas2D();
    s.pictureDisplay = &platform::x11Pictures();
    s.widgets = &platform::ui::widgets();
    s.describeDisplay = describeX11Display;
    return true;
}

bool openBackEnd(RasterholdState& s, support::Backend option, bool unattended) {
    std::string error;
#ifdef RASTERHOLD_WAYLAND
    // The session's compositor, asked quietly: none answering means X11.
    std::unique_ptr<platform::ws::WindowSystem> probed;
    // An interactive run gets false before any connection is tried, which steers a choice left to
    // the session to X11. A connection that answers is kept in probed, so the Wayland branch below
    // can use it instead of connecting again.
    const auto waylandAnswers = [&] {
        if (!unattended) return false;
        std::string why;
        auto connection = platform::wayland::Connection::open(why);
        if (connection) probed = std::make_unique<platform::wayland::WaylandWindowSystem>(std::move(connection));
        return probed != nullptr;
    };
#else
    // The session can never pick Wayland in this build, but the option or SUITE_BACKEND still may,
    // which the #else branch below reports.
    const auto waylandAnswers = [] { return false; };
#endif
    const support::Backend chosen = support::chooseBackend(option, std::getenv("SUITE_BACKEND"), waylandAnswers, error);
    if (!error.empty()) {
        std::fprintf(stderr, "rasterhold: %s\n", error.c_str());
        s.exitStatus = 2;
        return false;
    }
    if (chosen == support::Backend::wayland) {
#ifdef RASTERHOLD_WAYLAND
        if (!unattended) {
            std::fprintf(stderr,
                         "rasterhold: an interactive run needs an X display for its dialogs, which native Wayland "
                         "cannot show; give AUTO for an unattended run there, or use --backend x11\n");
            s.exitStatus = 2;
            return false;
        }
        // Still null when Wayland was chosen without a successful probe, so the connection is
        // opened now.
        if (!probed) probed = platform::wayland::openWindowSystem();
        if (!probed) {
            std::fprintf(stderr, "rasterhold: the Wayland back end found no compositor\n");
            s.exitStatus = 2;
            return false;
        }
        useWayland(s, std::move(probed));
        return true;
#else
        std::fprintf(stderr, "rasterhold: this build has no Wayland back end (it was built without "
                             "wayland-client); use --backend x11\n");
        s.exitStatus = 2;
        return false;
#endif
    }
    if (openX11BackEnd(s)) return true;
    s.exitStatus = 2;
    return false;
}

}  // namespace rasterhold
