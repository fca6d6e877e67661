// Whole unattended runs on the null window system: the driver's calls
// through the window-system interfaces (window, timed spans, pictures,
// Escape polls), the log and the run record, without a display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/null/null_pictures.h"
#include "platform/null/null_window_system.h"
#include "rasterhold/results_log.h"
#include "rasterhold/startup.h"
#include "rasterhold/test_driver.h"

namespace rasterhold {
namespace {

std::string fileText(const char* name) {
    std::ifstream in(name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const char* name) {
    struct stat st;
    return stat(name, &st) == 0;
}

// The program on the null window system, in a folder of its own.
class NullProgram {
public:
    NullProgram() {
        char pattern[] = "/tmp/rasterhold-null-XXXXXX";
        if (mkdtemp(pattern)) dir_ = pattern;
        if (!getcwd(home_, sizeof home_) || dir_.empty() || chdir(dir_.c_str()) != 0) ADD_FAILURE() << "no folder";
        auto system = std::make_unique<platform::null::NullWindowSystem>();
        ws = system.get();
        pictures = std::make_unique<platform::null::NullPictureDisplay>(ws->log());
        s = std::make_unique<RasterholdState>();
        s->windowSystem = std::move(system);
        s->pictureDisplay = pictures.get();
    }
    ~NullProgram() {
        if (s->folderLock >= 0) close(s->folderLock);
        s.reset();
        if (chdir(home_) != 0) ADD_FAILURE() << "cannot go back";
        std::system(("rm -rf " + dir_).c_str());
    }

    // Runs the program as main does with "AUTO MAXSIZE 1 RUNSECS 1" (the
    // entries of 0.5 and 1 MB, a one-second scroll test each) and returns
    // its exit status.
    int run() {
        const char* args[] = {"rasterhold", "AUTO", "MAXSIZE", "1", "RUNSECS", "1"};
        std::vector<char*> argv;
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        if (!initInstance(*s, static_cast<int>(argv.size()), argv.data())) return -1;
        if (startRun(*s)) messageLoop(*s);
        return s->windowSystem->endStatus("rasterhold", s->window.get(), s->exitStatus);
    }

    // Every timed span began after the last one ended (a run that fails
    // inside a span leaves that one open).
    bool spansNeverNested() const {
        int open = 0;
        for (const auto& e : ws->log().entries()) {
            if (e.call == "beginTimedSpan") {
                if (open > 0 || e.count > 1) return false;
                open = 1;
            }
            if (e.call == "endTimedSpan") {
                if (open != 1 || e.count > 1) return false;
                open = 0;
            }
        }
        return true;
    }

    platform::null::NullWindowSystem* ws = nullptr;
    std::unique_ptr<platform::null::NullPictureDisplay> pictures;
    std::unique_ptr<RasterholdState> s;

private:
    std::string dir_;
    char home_[4096] = {};
};

TEST(NullRun, AWholeRunTimesFiveSpansAnEntryAndShowsItsPictures) {
    NullProgram p;
    ASSERT_EQ(p.run(), 0) << p.s->errorText;
    const platform::null::CallLog& calls = p.ws->log();
    EXPECT_EQ(calls.count("openWindow 1024x768 \" BMP Save/Load/Move/Edit Benchmark \""), 1u) << calls.text();
    EXPECT_EQ(calls.count("picturesFor"), 1u);
    // Enlarge, save, load, scroll and rotate of each of the two entries.
    EXPECT_EQ(calls.count("beginTimedSpan"), 10u);
    EXPECT_EQ(p.ws->window()->spansEnded(), 10);
    EXPECT_TRUE(p.spansNeverNested()) << calls.text();
    // The built-in pictures, then each entry's enlarged, loaded and rotated
    // image as a picture the display holds, copied to the window.
    EXPECT_EQ(calls.count("makePicture 204x204"), 1u);
    EXPECT_EQ(calls.count("makePicture 288x288"), 1u);
    EXPECT_EQ(calls.count("makePicture 408x408"), 3u);
    EXPECT_EQ(calls.count("makePicture 576x576"), 3u);
    EXPECT_GT(calls.count("copyTo"), 20u);
    EXPECT_EQ(calls.count("draw"), 0u);
    EXPECT_EQ(p.s->results[2].bitbltCount, 3);
    EXPECT_EQ(p.s->results[3].bitbltCount, 3);
    EXPECT_GT(p.s->results[3].scrollTime, 0);

    const std::string log = fileText("BMPTime.txt");
    // A result line an entry, starting with its buffer's megabytes.
    EXPECT_NE(log.find("\n     0.5 "), std::string::npos) << log;
    EXPECT_NE(log.find("\n     1.0 "), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR MESSAGE"), std::string::npos) << log;
    EXPECT_NE(fileText("BMPTime.jsonl").find("\"state\":\"complete\""), std::string::npos);
    EXPECT_FALSE(exists("B408x408.bmp"));
    EXPECT_FALSE(exists("B576x576.bmp"));
}

TEST(NullRun, HowARunEnds) {
    struct Case {
        const char* name;
        std::function<void(platform::null::NullWindowSystem&, platform::null::NullPictureDisplay&)> script;
        int status;
        const char* state;     // in the run record
        const char* logText;   // in the text log
        int bitblts;           // logged for the first entry, -1 when it has no result line
    };
    const Case cases[] = {
        {"the scroll span of the first entry covered",
         [](auto& w, auto&) { w.faultSpan = 4; }, 4, "covered",
         "ERROR MESSAGE The window was covered during the scroll test of the 0.5 MB image", -1},
        {"Escape at the first poll", [](auto& w, auto&) { w.escapeAfterPolls = 0; }, 0, "escape",
         "ERROR MESSAGE Escape Pressed", -1},
        // Only the built-in pictures fit: the ladder's images are drawn
        // from their pixels, and the log counts no BitBlt.
        {"pictures larger than the built-in ones refused", [](auto&, auto& p) { p.refuseAbovePixels = 288 * 288; },
         0, "complete", " BMP", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullProgram p;
        c.script(*p.ws, *p.pictures);
        EXPECT_EQ(p.run(), c.status) << p.s->errorText;
        EXPECT_TRUE(p.spansNeverNested()) << p.ws->log().text();
        EXPECT_NE(fileText("BMPTime.jsonl").find(std::string("\"state\":\"") + c.state + "\""),
                  std::string::npos);
        EXPECT_NE(fileText("BMPTime.txt").find(c.logText), std::string::npos) << fileText("BMPTime.txt");
        if (c.bitblts >= 0) {
            EXPECT_EQ(p.s->results[2].bitbltCount, c.bitblts);
            EXPECT_GT(p.ws->log().count("draw"), 0u);
        }
        EXPECT_FALSE(exists("B408x408.bmp"));
    }
}

}  // namespace
}  // namespace rasterhold
