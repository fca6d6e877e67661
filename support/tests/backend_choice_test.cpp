/*
 * Checks the two steps that settle the back end: the option is taken out of the argument list,
 * then weighed against the variable's text and a probe of the session. The second test stands in
 * for the probe with lambdas that share one counter, read before the first call that needs an
 * answer.
 */
#include "support/backend_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using support::Backend;

namespace {

// argv points into the strings that words holds, so a copy of an Args would still point into the
// first one's strings. rest() goes by argc, which the call under test lowers as it removes words.
struct Args {
    std::vector<std::string> words;
    std::vector<char*> argv;
    int argc = 0;
    explicit Args(std::vector<std::string> w) : words(std::move(w)) {
        for (auto& s : words) argv.push_back(s.data());
        argv.push_back(nullptr);
        argc = static_cast<int>(words.size());
    }
    std::string rest() const {
        std::string out;
        for (int i = 1; i < argc; ++i) out += std::string(argv[i]) + (i + 1 < argc ? " " : "");
        return out;
    }
};

}  // namespace

TEST(BackendOption, IsTakenOutBeforeTheKeywords) {
    struct Case {
        std::vector<std::string> words;
        bool ok;
        Backend chosen;
        std::string rest;
    } cases[] = {
        {{"p", "SECS", "5", "RUN"}, true, Backend::automatic, "SECS 5 RUN"},
        {{"p", "--backend", "wayland", "RUN"}, true, Backend::wayland, "RUN"},
        {{"p", "RUN", "--backend=X11"}, true, Backend::x11, "RUN"},
        {{"p", "--backend", "x11", "--backend", "auto"}, true, Backend::automatic, ""},
        {{"p", "RUN", "--backend"}, false, Backend::automatic, "RUN"},
        {{"p", "--backend", "vulkan", "RUN"}, false, Backend::automatic, "RUN"},
        {{"p", "--backendwayland"}, true, Backend::automatic, "--backendwayland"},
    };
    // A refused option is taken out too, and chosen stays automatic; given twice, the last one
    // counts.
    for (const Case& c : cases) {
        Args a(c.words);
        Backend chosen = Backend::automatic;
        std::string error;
        EXPECT_EQ(support::takeBackendOption(a.argc, a.argv.data(), chosen, error), c.ok) << c.words[1];
        EXPECT_EQ(chosen, c.chosen) << c.words[1];
        EXPECT_EQ(a.rest(), c.rest);
        EXPECT_EQ(a.argv[a.argc], nullptr);
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
}

TEST(BackendChoice, OptionThenVariableThenTheSession) {
    int probes = 0;
    auto answers = [&] { ++probes; return true; };
    auto silent = [&] { ++probes; return false; };
    std::string error;
    EXPECT_EQ(support::chooseBackend(Backend::x11, "wayland", answers, error), Backend::x11);
    EXPECT_EQ(support::chooseBackend(Backend::automatic, "x11", answers, error), Backend::x11);
    EXPECT_EQ(probes, 0);  // a named back end never probes the compositor
    // "auto", a null pointer and an empty text all leave the answer to the probe.
    EXPECT_EQ(support::chooseBackend(Backend::automatic, "auto", answers, error), Backend::wayland);
    EXPECT_EQ(support::chooseBackend(Backend::automatic, nullptr, silent, error), Backend::x11);
    EXPECT_EQ(support::chooseBackend(Backend::automatic, "", answers, error), Backend::wayland);
    EXPECT_TRUE(error.empty());
    // An unknown name sets error and gives x11, although this probe would answer true.
    EXPECT_EQ(support::chooseBackend(Backend::automatic, "wl", answers, error), Backend::x11);
    EXPECT_NE(error.find("SUITE_BACKEND=wl"), std::string::npos);
}
