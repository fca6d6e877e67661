// weston's timeline stream (weston started with --debug, the stream written
// where SUITE_WESTON_TIMELINE says, by tests/with-timeline): the
// compositor's own account of which repaints showed a surface's new
// content. One JSON object a line; a surface is named once, with an id,
// before the first event about it.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::wayland::testing {

class WestonTimeline {
public:
    WestonTimeline() {
        if (const char* p = std::getenv("SUITE_WESTON_TIMELINE")) path_ = p;
    }
    bool available() const { return !path_.empty(); }
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    size_t size() const { return text().size(); }
    // The id of the top-level window with this title, -1 while unnamed.
    int surfaceId(const std::string& title) const {
        const std::string t = text();
        const size_t named = t.find("\"type\":\"weston_surface\", \"desc\":\"top-level window '" + title + "'");
        if (named == std::string::npos) return -1;
        const size_t id = t.rfind("\"id\":", named);
        return id == std::string::npos ? -1 : std::atoi(t.c_str() + id + 5);
    }
    // Repaints that showed new content of surface id, from byte `from` on.
    long flushes(int id, size_t from) const {
        const std::string t = text();
        const std::string event = "\"N\":\"core_flush_damage\", \"ws\":" + std::to_string(id) + ",";
        long n = 0;
        for (size_t at = t.find(event, from); at != std::string::npos; at = t.find(event, at + 1)) ++n;
        return n;
    }

private:
    std::string path_;
};

}  // namespace platform::wayland::testing
