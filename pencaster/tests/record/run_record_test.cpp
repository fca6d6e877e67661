// The run record of a run whose figures the block declares invalid: the X
// server reported errors, so no rate is a result and the state says why.
#include <gtest/gtest.h>

#include "pencaster/run_record.h"
#include "pencaster/state.h"

namespace pencaster {
namespace {

TEST(RunRecord, XServerErrorsMakeNoRateAResult) {
    for (unsigned long errors : {0ul, 2ul}) {
        SCOPED_TRACE(errors);
        PencasterState s;
        s.currentTest = 9;  // every test ran
        for (int i = 0; i < 8; ++i) s.results[i] = 100.0 + i;
        s.xServerErrors = errors;
        const nlohmann::json r = buildRunRecord(s).json();
        int measured = 0;
        for (const auto& t : r["tests"]) measured += t.contains("not_run") ? 0 : 1;
        if (errors == 0) {
            EXPECT_EQ(r["state"], "complete");
            EXPECT_EQ(measured, 8);
        } else {
            EXPECT_EQ(r["state"], "error");
            EXPECT_EQ(r["error"], "The X server reported 2 errors during the run; the rates are not valid");
            EXPECT_EQ(measured, 0);
        }
    }
}

}  // namespace
}  // namespace pencaster
