/*
 * Tells the two kinds of store location apart by prefix, and finds or cuts out the password of a
 * URL. Nothing is decoded or validated: the functions search the raw text by position. Detection
 * and removal share the search for the user part, while each walks the query's parameters itself.
 */
#include "logbook/storing/store_url.h"

namespace logbook {

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The user part of a URL: [begin, end) between "://" and the last '@'
// before the host's end; begin == end when there is none.
void userPart(const std::string& url, size_t& begin, size_t& end) {
    begin = end = 0;
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return;
    const size_t start = scheme + 3;
    const size_t hostEnd = url.find_first_of("/?", start);
    const size_t at = url.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at == std::string::npos || at < start) return;
    begin = start;
    end = at;
}

// Where the query's password= value lies: [begin, end), or npos.
size_t passwordParameter(const std::string& url, size_t& valueEnd) {
    const size_t query = url.find('?');
    if (query == std::string::npos) return std::string::npos;
    size_t at = query + 1;
    while (at < url.size()) {
        size_t next = url.find('&', at);
        if (next == std::string::npos) next = url.size();
        // Compared only where a parameter starts, so sslpassword= does not match.
        if (url.compare(at, 9, "password=") == 0) {
            valueEnd = next;
            return at + 9;
        }
        at = next + 1;
    }
    return std::string::npos;
}

}  // namespace

bool isPostgresUrl(const std::string& where) {
    return startsWith(where, "postgresql://") || startsWith(where, "postgres://");
}

bool urlHasPassword(const std::string& url) {
    size_t begin, end;
    userPart(url, begin, end);
    if (url.substr(begin, end - begin).find(':') != std::string::npos) return true;
    size_t valueEnd = 0;
    return passwordParameter(url, valueEnd) != std::string::npos;
}

std::string urlWithoutPassword(const std::string& url) {
    std::string out = url;
    const size_t query = out.find('?');
    if (query != std::string::npos) {
        // Keep every parameter but password=.
        std::string kept;
        size_t at = query + 1;
        // After a trailing '&' at equals the size; substr then gives an empty item, which is
        // dropped.
        while (at <= out.size()) {
            size_t next = out.find('&', at);
            if (next == std::string::npos) next = out.size();
            const std::string item = out.substr(at, next - at);
            if (!item.empty() && item.rfind("password=", 0) != 0) kept += (kept.empty() ? "" : "&") + item;
            at = next + 1;
        }
        out = out.substr(0, query) + (kept.empty() ? "" : "?" + kept);
    }
    size_t begin, end;
    userPart(out, begin, end);
    const size_t colon = out.find(':', begin);
    // Without a user part begin is 0 and colon is the scheme's, hence the test of end > begin. The
    // '@' stays: ann:pw@db becomes ann@db.
    if (end > begin && colon != std::string::npos && colon < end) out.erase(colon, end - colon);
    return out;
}

std::string sqlitePathOf(const std::string& where) {
    return startsWith(where, "sqlite:") ? where.substr(7) : where;
}

}  // namespace logbook
