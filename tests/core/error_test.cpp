/*
 * Checks the error type. QTRY passes a failing Result up out of the calling function. context()
 * puts a new message on top and keeps the old one as a cause. report() shows the causes, where the
 * error was made, and a backtrace naming the calling functions.
 */
#include "error.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Gives either an Error or the value itself, so a test can reach both sides of Result.
Result<int> parse_positive(int v) {
    if (v <= 0) return Error("not positive");
    return v;
}

Result<int> doubled(int v) {
    // On failure doubled returns the Error unchanged; the test expects the same message, "not
    // positive".
    QTRY(int x, parse_positive(v));
    return 2 * x;
}

TEST(Error, PropagatesThroughTry) {
    auto good = doubled(4);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 8);
    auto bad = doubled(-1);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message(), "not positive");
}

TEST(Error, ReportCarriesCausesAndLocation) {
    Error e("no such table: experiments");
    e.context("opening the store");
    // After context, message() gives the newest text; the first text is kept as the single cause.
    EXPECT_EQ(e.message(), "opening the store");
    ASSERT_EQ(e.causes().size(), 1u);
    const std::string report = e.report();
    EXPECT_NE(report.find("Caused by:"), std::string::npos);
    EXPECT_NE(report.find("no such table: experiments"), std::string::npos);
    // The report names this file, where the Error was built.
    EXPECT_NE(report.find("error_test.cpp"), std::string::npos);
}

// Kept out of line so that the backtrace has a frame of its own for it.
[[gnu::noinline]] Error error_raised_in_a_named_function() {
    return Error("something failed");
}

TEST(Error, BacktraceNamesTheFunctionsAndTheirLines) {
    const std::string report = error_raised_in_a_named_function().report();
    const std::size_t trace = report.find("Backtrace:");
    // Streaming the report prints the whole text when the marker is missing.
    ASSERT_NE(trace, std::string::npos) << report;
    const std::string backtrace = report.substr(trace);
    EXPECT_NE(backtrace.find("error_raised_in_a_named_function"), std::string::npos) << backtrace;
    EXPECT_NE(backtrace.find("BacktraceNamesTheFunctionsAndTheirLines"), std::string::npos) << backtrace;
#ifndef NDEBUG
    // A build with debug information also gives the source lines.
    EXPECT_NE(backtrace.find("error_test.cpp:"), std::string::npos) << backtrace;
#endif
}

}  // namespace
}  // namespace quillet
