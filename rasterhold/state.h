// Everything Rasterhold keeps: the run settings, the screen facts, the run
// state and results, the image slots, the display state, the memory figures
// and the platform objects. One RasterholdState is created in main and
// passed by reference.
#pragma once
#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/io/page_memory.h"
#include "platform/ws/canvas2d.h"
#include "platform/ws/pictures.h"
#include "platform/ws/widgets.h"
#include "platform/ws/window_system.h"
#include "rasterhold/poll_rule.h"
#include "rasterhold/progress.h"
#include "rasterhold/run_log.h"
#include "rasterhold/size_ladder.h"
#include "support/not_shown.h"
#include "support/sysinfo.h"
#include "support/timer.h"

namespace support {
class RunRecord;
}

namespace rasterhold {

struct RunSettings {
    int runSecs = 2;
    int ladderEnd = 13;
    bool autoRun = false;
    bool debugLog = false;
    bool minTime = false;
    bool writeThrough = false;
    bool runVesa = false;
    char commandLine[256] = {};
    char commandsLine[300] = " Commands ";
};

struct ScreenFacts {
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    int refreshHz = 0;
};

struct MemorySample {
    uint32_t load = 0;
    uint32_t totalPhysMB = 0;
    uint32_t freePhysMB = 0;
    uint32_t totalPageMB = 0;
    uint32_t freePageMB = 0;
    uint64_t totalVirtualMB = 0;
    uint64_t freeVirtualMB = 0;
};

struct MemoryWorst {
    uint32_t highestLoad = 0;
    uint32_t lowestFreePhysMB = 0;
    uint32_t lowestFreePageMB = 0;
    uint64_t lowestFreeVirtualMB = 0;
};

struct ResultsRow {
    double enlarge = 0, save = 0, load = 0, scrollTime = 0, scrollRate = 0, rotate = 0;
    int bitbltCount = 0;  // as logged, for the run record
};

// The memory block of an image: a complete 24-bit BMP file image followed
// by zero bytes up to its page-rounded size.
using ImageBuffer = platform::PageBlock;

// An image: its memory block, and the device bitmap made from it when
// there is one (a picture the display holds).
struct ImageSlot {
    ImageBuffer buffer;
    std::unique_ptr<platform::DevicePicture> bitmap;
    ImageSlot();
    ~ImageSlot();
    void releaseBitmap();
    void release();
};

// The phases of a ladder entry, run one per idle turn of the message loop
// in this order; their numbers appear in the DEBUG lines of the log. Idle
// when no run is under way.
enum class Phase : int {
    Idle = 0,
    AllocateEnlarged = 1,    // the enlarged image's block; the enlarge time starts
    Enlarge = 2,             // enlarging with blur, then the source is released
    MakeEnlargedBitmap = 3,  // its device bitmap
    DisplayEnlarged = 4,     // shown; the enlarge time ends
    Save = 5,                // written to its file and released
    Load = 6,                // read back into the slot; the load time starts
    DisplayLoaded = 7,       // shown; the load time ends
    Scroll = 8,              // the timed scroll test
    AllocateRotated = 9,     // the rotated copy's block; the rotate time starts
    Rotate = 10,             // turned by 90 degrees
    DisplayRotated = 11,     // shown, released; the rotate time ends
    LogResult = 12,          // the loaded image again, the result line
    EndRun = 13,             // after the last entry: the end block
};

// Menu and dialog commands of the main window.
enum Command : int { kCommandExit = 9, kCommandRunTests = 12 };

constexpr size_t kErrorTextSize = 512;
constexpr size_t kPanelTextSize = 104;
constexpr size_t kMemoryLineSize = 64;

struct RasterholdState {
    RasterholdState();
    ~RasterholdState();
    RasterholdState(const RasterholdState&) = delete;
    RasterholdState& operator=(const RasterholdState&) = delete;

    // The display the run shows its images on, and where its window's
    // drawing, pictures and widgets come from: set by main from the back end
    // it chose (none in the logic tests, which then run without a window).
    // First, so that it outlives every platform object below.
    std::unique_ptr<platform::ws::WindowSystem> windowSystem;
    platform::ws::Canvas2D* canvas = nullptr;
    platform::ws::PictureDisplay* pictureDisplay = nullptr;
    platform::ws::Widgets* widgets = nullptr;
    // Adds the display's part to a run record (what the back end can say of
    // the display server, its monitor and window manager); null for none.
    void (*describeDisplay)(support::RunRecord& record) = nullptr;

    RunSettings settings;
    ScreenFacts screen;
    char screenLine[100] = {};
    char startDirectory[261] = {};
    // Where the results viewer's file chooser opens next: the directory last
    // chosen there, at first the start directory.
    char logDirectory[261] = {};
    bool dialogPending = false;

    // Run state.
    Phase phase = Phase::Idle;
    int k = 0;
    bool evenParity = true;
    RunLog log;
    const char* logName = "BMPTime.txt";
    bool runData = false;
    bool stopFlag = false;
    bool endLogWritten = false;
    char errorText[kErrorTextSize] = {};
    // The timed span during which the window was not all on view (its first
    // column of support::kRasterholdColumns, -1 when none): the X server
    // skipped drawing then, so the run ends with the reason in the log.
    int notShownColumn = -1;
    support::ViewFault notShownFault = support::ViewFault::none;
    int bitbltCount = 0;
    int exitStatus = 0;
    ResultsRow results[kLadderEntries + 1];
    std::chrono::system_clock::time_point runStart{};  // for the run record
    // The progress lines on a terminal (on when standard output is one).
    RunProgress progress;

    // The current image (of the ladder entry in hand).
    int imageWidth = 204, imageHeight = 204, bitCount = 24;
    uint32_t bmpLen = 0;
    uint32_t bufferSize = 0;
    char writeName[32] = "SaveIt.bmp";
    char readName[32] = {};
    // Set when a transfer had to go through the file cache because the file
    // system refused direct I/O.
    bool fileCacheUsed = false;
    bool imageFileWritten = false;  // this run saved at least one image
    // The image files are on a file system held in memory ("tmpfs",
    // "ramfs"); null on a disk.
    const char* memoryFileSystem = nullptr;
    // The limit that chose the default largest image ("RLIMIT_AS of 600
    // MB"), empty when the installed memory did.
    char memoryLimitLine[64] = {};
    int limitLadderEnd = 0;  // the ladderEnd that limit gave
    // The lock on the current folder that keeps a second run out of it.
    int folderLock = -1;

    // Image slots.
    ImageSlot evenSlot, oddSlot, outputImage;
    ImageSlot* currentSource = nullptr;

    // Display state.
    int clientWidth = 0, clientHeight = 0;
    int displayedDimension = 204;
    int displayWidth = 0, displayHeight = 0;
    struct {
        int column = 0, row = 0;
    } sourceOffset;  // where the shown part of the loaded image starts
    const uint8_t* currentBits = nullptr;
    bool srcBitBlt = true, outBitBlt = false;
    bool sourceShown = false, outputShown = false;
    int scrollSteps = 0;

    // Memory status, panels and the Escape key.
    MemorySample sample;
    MemoryWorst worst;
    char memoryStartLines[7][kMemoryLineSize] = {};
    char memoryMaxLines[7][kMemoryLineSize] = {};
    char panelText[kPanelTextSize] = {};
    int16_t escapeBaseline = 0;
    bool escapeLatched = false;
    // The clock the long operations' look-ups go by (PollRule); a test sets
    // its own.
    uint64_t (*pollClock)() = monotonicNanoseconds;

    support::TimerState timer;
    support::SystemInfo systemInfo;

    // Commands posted to the main window, taken by the message loop.
    std::deque<int> postedCommands;

    // Platform objects, through the window-system interfaces.
    std::unique_ptr<platform::ws::MainWindow> window;
    std::unique_ptr<platform::DrawContext> windowDC;
    std::unique_ptr<platform::ws::WindowPictures> pictures;
    std::unique_ptr<platform::ProgressPanel> panel;
    // The open modeless dialog (the settings dialog), destroyed before the
    // window it belongs to.
    std::unique_ptr<platform::Dialog> currentDialog;
};


// Which slot holds the images of ladder entries of k's parity.
inline ImageSlot& slotFor(RasterholdState& s, int k) { return (k & 1) ? s.oddSlot : s.evenSlot; }

}  // namespace rasterhold
