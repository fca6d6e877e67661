// weston's timeline stream (weston started with --debug, the stream written
// where SUITE_WESTON_TIMELINE says, by tests/with-timeline): the
// compositor's own account of which repaints showed a surface's new
// content. One JSON object a line; a surface is named once, with an id,
// before the first event about it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>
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

    // The median of the last `last` intervals between the repaints, from
    // byte `from` on, that showed new content of surface id: the
    // compositor's vblank times of the repaints that flushed its damage,
    // an interval that spans a missed repaint (a busy machine) divided by
    // the periods it spans, as near as the raw median says. 0 with fewer
    // than two.
    uint64_t presentPeriodNs(int id, size_t from, size_t last) const {
        const std::string t = text();
        const std::string flush = "\"N\":\"core_flush_damage\", \"ws\":" + std::to_string(id) + ",";
        const std::string finished = "\"N\":\"core_repaint_finished\"";
        std::vector<uint64_t> times;
        bool flushed = false;
        std::istringstream lines(t.substr(std::min(from, t.size())));
        for (std::string line; std::getline(lines, line);) {
            if (line.find(flush) != std::string::npos) flushed = true;
            const size_t at = line.find(finished);
            if (at == std::string::npos) continue;
            const size_t vblank = line.find("\"vblank_monotonic\":[", at);
            if (flushed && vblank != std::string::npos) {
                unsigned long long sec = 0, nsec = 0;
                if (std::sscanf(line.c_str() + vblank, "\"vblank_monotonic\":[%llu, %llu]", &sec, &nsec) == 2) {
                    times.push_back(sec * 1000000000ull + nsec);
                }
            }
            flushed = false;
        }
        if (times.size() < 2) return 0;
        std::vector<uint64_t> intervals;
        for (size_t i = times.size() > last ? times.size() - last : 1; i < times.size(); ++i) {
            intervals.push_back(times[i] - times[i - 1]);
        }
        const auto median = [](std::vector<uint64_t> v) {
            std::sort(v.begin(), v.end());
            return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        const uint64_t raw = median(intervals);
        if (raw == 0) return 0;
        for (uint64_t& interval : intervals) {
            interval /= std::max<uint64_t>(1, (interval + raw / 2) / raw);
        }
        return median(intervals);
    }

private:
    std::string path_;
};

}  // namespace platform::wayland::testing
