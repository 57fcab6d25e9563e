#include "ui/common/name_column.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/width.h"

namespace quillet {
namespace {

std::vector<text::CutLabel> labels_of(const std::vector<std::string>& names) {
    std::vector<text::CutLabel> out;
    for (const std::string& name : names) out.push_back(text::CutLabel{name});
    return out;
}

// A column gives way to its values: it never takes a column a row's values need, and a row
// whose values leave its name less than the least stands above its values, its name in the
// whole line.
TEST(NameColumn, GivesWayToItsValuesAndPutsThemUnderANameTheyLeaveTooLittle) {
    const std::string long_name = "validation/contrastive_loss_temperature_head_a_cosine_final";
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::size_t> values;
        std::size_t line;
        std::size_t width;          // of the column
        std::vector<bool> below;    // each row's values under its name
        std::size_t field = 14;     // the section's own field
    };
    const std::vector<Case> cases = {
        {"room for the field", {"loss", long_name}, {10, 10}, 60, 30, {false, false}},
        {"the values leave less than the field", {"loss", long_name}, {40, 40}, 52, 12, {false, false}},
        {"the values leave less than the least", {"loss", long_name}, {45, 45}, 52, 0, {true, true}},
        {"the values leave the least", {"loss", long_name}, {42, 42}, 52, 10, {false, false}},
        {"one column less than the least", {"loss", long_name}, {43, 43}, 52, 0, {true, true}},
        {"a name whose values stand under it widens no column", {"lr", long_name}, {3, 50}, 52, 14, {false, true}},
        {"a name filling the field widens the column to the widest name beside its values",
         {"lr", long_name}, {3, 10}, 52, 26, {false, false}, 2},
        {"a name under which its values stand widens no column past the names beside theirs",
         {"lr", long_name}, {3, 50}, 52, 3, {false, true}, 2},
        {"one row's values are wide", {"loss", long_name}, {45, 10}, 52, 26, {true, false}},
        {"short names need only their own width", {"lr", "wd"}, {48, 48}, 52, 4, {false, false}},
        {"short names and a blank, no more", {"lr", "wd"}, {49, 49}, 52, 3, {false, false}},
        {"one column less than short names and a blank", {"lr", "wd"}, {50, 50}, 52, 0, {true, true}},
        {"a row without values never stands above them", {long_name}, {0}, 5, 5, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<text::CutLabel> names = labels_of(c.names);
        const NameColumn column(names, c.values, c.field, NameRoom{c.line, c.line / 2}, FieldPadding::Columns);
        EXPECT_EQ(column.width(), c.width);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(column.below(i), c.below[i]) << i;
            const std::size_t room = c.below[i] ? c.line : c.width - 1;
            EXPECT_LE(text::display_width(column.fitted(i)), room) << column.fitted(i);
            if (!c.below[i]) {
                EXPECT_LE(column.width() + c.values[i], c.line) << "the values whole beside the name";
                EXPECT_EQ(text::display_width(column.cell(i)), column.width());
            }
        }
    }
}

// A field of scalar values ("{:<24}") pads a name of wide characters past the field's columns,
// as the section has always drawn it, only while its value still ends inside the line; where
// it would not, that name is padded by display columns, and its value keeps the column.
TEST(NameColumn, PadsByDisplayColumnsWhereScalarValuesWouldPushAValueOutOfItsRow) {
    const std::string wide = "\u4e8c-distill_\u5b66\u7fd2\u7387";  // 13 scalar values, 17 columns
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::size_t value;  // beside every name
        std::size_t line;
        std::vector<std::size_t> cells;  // each name's padded width in display columns
    };
    const std::vector<Case> cases = {
        {"room for the scalar padding", {wide, "loss"}, 6, 40, {28, 24}},
        {"as much room as it takes", {wide, "loss"}, 6, 34, {28, 24}},
        {"one column less", {wide, "loss"}, 6, 33, {24, 24}},
        {"the values leave less than the field", {wide, "loss"}, 12, 33, {21, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<text::CutLabel> names = labels_of(c.names);
        const std::vector<std::size_t> values(c.names.size(), c.value);
        const NameColumn column(names, values, 24, NameRoom{c.line, c.line / 2}, FieldPadding::Scalars);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            ASSERT_FALSE(column.below(i));
            EXPECT_EQ(column.fitted(i), c.names[i]);
            EXPECT_EQ(text::display_width(column.cell(i)), c.cells[i]) << i;
            EXPECT_LE(text::display_width(column.cell(i)) + c.value, c.line) << "the value ends inside the line";
        }
    }
}

// Rows of one or two lines are built only where the window shows them, and the window reads
// as the whole section does at every offset.
TEST(NameColumn, RowsInTheWindowReadAsTheWholeSection) {
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g"};
    const std::vector<std::size_t> values = {1, 30, 30, 1, 30, 1, 30};  // 30 leaves "a" none in 20
    const std::vector<text::CutLabel> labels = labels_of(names);
    const NameColumn column(labels, values, 4, NameRoom{20, 10}, FieldPadding::Columns);
    ASSERT_TRUE(column.any_below());
    std::vector<std::size_t> built;  // the rows built, in order
    const auto push = [&](LineSink& sink, std::size_t from, std::size_t to) {
        push_name_rows(sink, column, from, to, [&](std::size_t i, LineSink& out) {
            built.push_back(i);
            out.push(tui::Line{tui::Span(names[i])});
            if (column.below(i)) out.push(tui::Line{tui::Span("values of " + names[i])});
        });
    };
    LineSink whole;
    push(whole, 1, names.size());
    std::vector<std::string> all;
    std::vector<std::size_t> row_of;  // the row each line of the whole section belongs to
    for (const tui::Line& line : whole.lines()) {
        all.push_back(line.plain());
        row_of.push_back(static_cast<std::size_t>(line.plain().back() - 'a'));
    }
    ASSERT_EQ(all.size(), 6u + 4u);
    for (std::size_t first = 0; first <= all.size(); ++first) {
        SCOPED_TRACE(first);
        LineSink sink(first, 3);
        built.clear();
        push(sink, 1, names.size());
        EXPECT_EQ(sink.total(), all.size());
        std::vector<std::string> shown;
        for (const tui::Line& line : sink.lines()) shown.push_back(line.plain());
        const std::vector<std::string> expected(all.begin() + static_cast<std::ptrdiff_t>(first),
                                                all.begin() + static_cast<std::ptrdiff_t>(std::min(first + 3, all.size())));
        EXPECT_EQ(shown, expected);
        std::vector<std::size_t> in_window;
        for (std::size_t at = first; at < std::min(first + 3, all.size()); ++at) {
            if (in_window.empty() || in_window.back() != row_of[at]) in_window.push_back(row_of[at]);
        }
        EXPECT_EQ(built, in_window) << "only the rows with a line in the window are built";
    }
}

// A window's column kept from step to step is the column a fresh memo makes for the same
// list, rows, values and room: a step of the window, a change of width and a change to a
// record outside the window each give the column the fresh one gives.
TEST(NameColumnMemo, AWindowsColumnIsTheOneAFreshStartMakes) {
    std::vector<std::string> names;
    for (int seed = 0; seed < 12; ++seed) {
        names.push_back("sweep/warmup_linear_lr_0.001_dropout_" + std::to_string(seed % 4) + "_seed_" +
                        std::to_string(seed));
    }
    names.push_back(names[3]);  // a rerun under one name
    struct Step {
        const char* what;
        std::vector<std::size_t> rows;
        std::size_t line;
        std::size_t value;
        const char* rename = nullptr;  // record 9 (outside the window) renamed before the step
    };
    const std::vector<Step> steps = {
        {"first", {0, 1, 2, 3, 4}, 40, 8},
        {"window moved", {5, 3, 6, 7, 8}, 40, 8},
        {"window moved back", {0, 1, 2, 3, 4}, 40, 8},
        {"narrower", {0, 1, 2, 3, 4}, 28, 8},
        {"values wider", {0, 1, 2, 3, 4}, 28, 20},
        {"a record outside renamed", {0, 1, 2, 3, 4}, 28, 8, "sweep/warmup_linear_lr_0.01_dropout_0_seed_0"},
        {"the rerun in the window", {12, 1, 2, 3, 4}, 28, 8},
    };
    NameColumnMemo kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.rename != nullptr) names[9] = step.rename;  // alike but for a word, as row 0
        const std::vector<text::CutLabel> whole = labels_of(names);
        const auto value_at = [&](std::size_t) { return step.value; };
        const NameRoom room{step.line, step.line / 2};
        const NameColumn& column = kept.get_in_window(whole, step.rows, value_at, 12, room, FieldPadding::Columns);
        NameColumnMemo fresh;
        const NameColumn& expected = fresh.get_in_window(whole, step.rows, value_at, 12, room, FieldPadding::Columns);
        ASSERT_EQ(column.size(), step.rows.size());
        EXPECT_EQ(column.width(), expected.width());
        for (std::size_t k = 0; k < step.rows.size(); ++k) EXPECT_EQ(column.cell(k), expected.cell(k)) << k;
    }
}

}  // namespace
}  // namespace quillet
