// Every list of names the program shows, drawn over a sweep's store (names alike but for a few
// characters in their middles or at their ends) at the sizes terminals open at, 80 x 24 and
// 60 x 20, reached key by key through the whole dispatch and read off the screen: no two
// rows of one list read the same. A list added later gets its row in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/sweep_store.h"
#include "text/width.h"
#include "tui/table.h"
#include "ui/registry/registry.h"
#include "ui/screen/key_road.h"
#include "ui/ui_fixture.h"

namespace quillet {
namespace {

using tui::KeyCode;
using ui_test::ch;
using ui_test::key;
using ui_test::shift;
using Rows = std::vector<std::string>;

// ---------------------------------------------------------------------------------------
// Reading rows off a screen

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
std::string trim(std::string s) {
    s = rtrim(std::move(s));
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
}

// The display columns [from, to) of a row.
std::string columns_of(std::string_view row, std::size_t from, std::size_t to) {
    const std::string_view rest = row.substr(text::prefix_by_width(row, from).size());
    return std::string(text::prefix_by_width(rest, to > from ? to - from : 0));
}
std::size_t column_at(std::string_view row, std::size_t byte) { return text::display_width(row.substr(0, byte)); }

// The rows inside the box whose top border holds `title`, between its side borders, down to
// its bottom border; none when no box holds it.
Rows box_rows(const Rows& rows, std::string_view title) {
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const std::size_t at = rows[y].find(title);
        if (at == std::string::npos) continue;
        const std::size_t left = rows[y].rfind("\u256d", at), right = rows[y].find("\u256e", at);
        if (left == std::string::npos || right == std::string::npos) continue;
        const std::size_t x0 = column_at(rows[y], left), x1 = column_at(rows[y], right);
        Rows inside;
        for (std::size_t k = y + 1; k < rows.size() && columns_of(rows[k], x0, x0 + 1) != "\u2570"; ++k) {
            inside.push_back(columns_of(rows[k], x0 + 1, x1));
        }
        return inside;
    }
    return {};
}

// The rows after the one that reads `heading` (trimmed) and the separator under it, down to a
// blank row.
Rows section_rows(const Rows& rows, std::string_view heading) {
    Rows out;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (trim(rows[y]).rfind(heading, 0) != 0) continue;
        for (std::size_t k = y + 2; k < rows.size() && !trim(rows[k]).empty(); ++k) out.push_back(rows[k]);
        return out;
    }
    return out;
}

// What `pattern`'s first group takes of each row that matches it.
Rows matched(const Rows& rows, const std::string& pattern) {
    const std::regex re(pattern);
    Rows out;
    for (const std::string& row : rows) {
        std::smatch m;
        if (std::regex_search(row, m, re)) out.push_back(m[1].str());
    }
    return out;
}

// The first word of each row: the name column of a name-and-value section.
Rows first_words(const Rows& rows) { return matched(rows, R"(^\s*(\S+))"); }

// The title on a box's top border (a row of the panel between its corners): its text without
// the border after it.
std::string border_title(const std::string& row) {
    std::string title = row;
    while (title.size() >= 3 && title.compare(title.size() - 3, 3, "\u2500") == 0) title.resize(title.size() - 3);
    return trim(title);
}

// ---------------------------------------------------------------------------------------
// The road to each list

class ListsReadApart : public ::testing::Test, public ui_test::UiFixture {
public:
    void SetUp() override { test_support::add_sweep(store); }

    // A new start at w x h, nothing opened or selected.
    void begin(std::uint16_t w, std::uint16_t h) {
        start();
        road.emplace();
        road->resize(w, h);
        width = w;
        height = h;
    }
    void press(const std::vector<tui::KeyEvent>& keys) { road->press_all(state(), keys); }
    Rows screen() { return road->screen(state()); }
    // The explorer's right-hand panel: its title row, then its rows inside.
    Rows pane() {
        road->frame(state());
        return ui_test::right_panel_rows(road->last_frame());
    }
    // The tree's rows inside its borders, above its bottom border.
    Rows tree_panel() {
        const Rows rows = screen();
        const std::size_t right = column_at(rows[0], rows[0].find("\u256e"));
        Rows inside;
        for (std::size_t y = 1; y + 2 < rows.size(); ++y) inside.push_back(columns_of(rows[y], 1, right));
        return inside;
    }
    // The rows of the tree at `depth`, after the highlight symbol's column.
    Rows tree_rows(std::size_t depth) {
        Rows out;
        const std::string indent(2 * depth, ' ');
        for (const std::string& row : tree_panel()) {
            const std::string rest = columns_of(row, 3, text::display_width(row));
            if (rest.rfind(indent, 0) == 0 && rest.size() > indent.size() && rest[indent.size()] != ' ') {
                out.push_back(rtrim(rest));
            }
        }
        return out;
    }

    // Marks runs through the run picker of the sweep's leaf (newest first: seeds 12, 11, ...):
    // the picker's rows `ticked` (0 the newest).
    void mark(const std::vector<int>& ticked) {
        press({ch('j'), key(KeyCode::Right), ch(' ')});
        int at = 0;
        for (int row : ticked) {
            for (; at < row; ++at) press({ch('j')});
            press({ch(' ')});
        }
        press({key(KeyCode::Enter)});
    }

    // The compare or diff body, whole: scrolled line by line to its end, each line read where
    // it shows above the selection window, by its place in the body.
    Rows scrolled_body() {
        std::map<std::size_t, std::string> lines;
        for (int step = 0; step < 80; ++step) {
            const Rows rows = screen();
            const std::size_t scroll = state().compare ? state().compare->scroll : 0;
            std::size_t bottom = rows.size() - 2;
            for (std::size_t y = 0; y < rows.size(); ++y) {
                if (rows[y].find("3 Selected") != std::string::npos) bottom = std::min(bottom, y);
            }
            for (std::size_t y = 4; y < bottom; ++y) lines[scroll + y] = columns_of(rows[y], 1, width - 1);
            press({ch('j')});
            if (state().compare && state().compare->scroll == scroll) break;
        }
        Rows body;
        for (auto& [at, line] : lines) body.push_back(std::move(line));
        return body;
    }

    std::optional<ui_test::KeyRoad> road;
    std::uint16_t width = 0, height = 0;
};

// The header rows of a compare or diff table: rows whose text starts past the names' column.
Rows header_rows(const Rows& body) {
    Rows out;
    for (const std::string& row : body) {
        const std::size_t text_at = row.find_first_not_of(' ');
        if (text_at != std::string::npos && text_at >= 12) out.push_back(row);
    }
    return out;
}
// The labels of header rows, split where two or more blanks stand between them.
Rows header_labels(const Rows& headers) {
    Rows out;
    for (const std::string& row : headers) {
        for (std::size_t at = row.find_first_not_of(' '); at != std::string::npos;) {
            const std::size_t end = row.find("  ", at);
            out.push_back(rtrim(row.substr(at, end == std::string::npos ? end : end - at)));
            at = end == std::string::npos ? end : row.find_first_not_of(' ', end);
        }
    }
    return out;
}
// Whether a row of a name-and-value section holds only values (values that stand on a line of
// their own, under their name): its first word is a number, a "-" or "mean:".
bool values_row(const std::string& row) {
    const std::size_t at = row.find_first_not_of(' ');
    if (at == std::string::npos) return false;
    return std::isdigit(static_cast<unsigned char>(row[at])) != 0 || row[at] == '-' || row.compare(at, 5, "mean:") == 0;
}
Rows without_values_rows(const Rows& rows) {
    Rows out;
    for (const std::string& row : rows) {
        if (!values_row(row)) out.push_back(row);
    }
    return out;
}

// The names under the first header of a table (the row under its section's rule), down to its
// blank line; rows of values under their names left out.
Rows first_block_names(const Rows& body) {
    Rows block;
    std::size_t y = 0;
    while (y < body.size() && body[y].find("\u2500\u2500\u2500") == std::string::npos) ++y;
    for (y += 2; y < body.size() && body[y].find_first_not_of(' ') != std::string::npos; ++y) {
        if (!values_row(body[y])) block.push_back(body[y]);
    }
    return first_words(block);
}

struct ListCase {
    const char* list;
    std::function<Rows(ListsReadApart&)> read;
    // Whether the list shows two rows or more at 60 x 20 too (some show only at 80 x 24).
    bool at_both_sizes = true;
};

const tui::KeyEvent kRight = key(KeyCode::Right);
const tui::KeyEvent kLeft = key(KeyCode::Left);
const tui::KeyEvent kEnter = key(KeyCode::Enter);

std::vector<ListCase> list_cases() {
    using T = ListsReadApart;
    return {
        {"tree: a parent's children", [](T& t) {
             t.press({ch('j'), kRight});
             return t.tree_rows(1);
         }},
        {"tree: the children of a child", [](T& t) {
             t.press({ch('j'), kRight, ch('j'), kRight});
             return t.tree_rows(2);
         }},
        {"panel title while selecting the parents in turn", [](T& t) {
             Rows titles;
             t.press({ch('j'), kRight, ch('j')});
             titles.push_back(border_title(t.pane()[0]));
             t.press({ch('j')});
             titles.push_back(border_title(t.pane()[0]));
             return titles;
         }},
        {"dashboard: a parent's heading while selecting the parents in turn", [](T& t) {
             Rows headings;
             t.press({ch('j'), kRight, ch('j')});
             headings.push_back(trim(t.pane()[2]));
             t.press({ch('j')});
             headings.push_back(trim(t.pane()[2]));
             return headings;
         }},
        {"dashboard: children", [](T& t) {
             t.press({ch('j')});
             return matched(section_rows(t.pane(), "Children"), R"(^\s*(.*\S)\s+\d+ runs?\s*$)");
         }},
        {"dashboard: rankings", [](T& t) {
             t.press({ch('j'), kRight, ch('j')});
             return matched(section_rows(t.pane(), "Rankings"), R"(^\s*\d+\. (.*\S)\s+[-0-9.]+\s*$)");
         }},
        {"dashboard: recent activity", [](T& t) {
             return matched(section_rows(t.pane(), "Recent Activity"), R"(^\s*\S+\s+(.*\S)\s+\d{4}-\d\d-\d\d\s*$)");
         }},
        {"summary: run rows", [](T& t) {
             t.press({ch('j'), kRight});
             Rows runs;
             for (const std::string& row : section_rows(t.pane(), "Runs")) {
                 // Not the marks of the rows above and below the window.
                 if (trim(row).rfind("\u25bc", 0) != 0 && trim(row).rfind("\u25b2", 0) != 0) runs.push_back(row);
             }
             return matched(runs, R"(^\s*(\S.*?)\s*)" "\u25cf");
         }},
        {"summary: metric and param names", [](T& t) {
             t.state().config.summary.sections = {SummarySection::Metrics};
             t.press({ch('j'), kRight});
             return first_words(without_values_rows(section_rows(t.pane(), "Summary")));
         }},
        {"summary: curve legends", [](T& t) {
             t.state().config.summary.sections = {SummarySection::Curves};
             t.press({ch('j'), kRight});
             return ui_test::legend_entries(t.pane());
         }},
        {"detail title while stepping runs", [](T& t) {
             t.press({ch('j'), kRight, kEnter});
             Rows titles;
             for (int i = 0; i < test_support::kSweepRuns; ++i) {
                 // The run's position "{i}/{n}" tells every title apart: the name before it must.
                 titles.push_back(std::regex_replace(border_title(t.pane()[0]), std::regex(R"( \d+/\d+$)"), ""));
                 t.press({kLeft});
             }
             return titles;
         }},
        {"run picker", [](T& t) {
             t.press({ch('j'), kRight, ch(' ')});
             return matched(box_rows(t.screen(), "\u2014 select"), R"(^\[[ x]\] (.*?) ?\d{4}-\d\d-\d\d)");
         }},
        {"run browser", [](T& t) {
             t.press({ch('j'), kRight, ch('r')});
             return matched(box_rows(t.screen(), "\u2014 runs"), R"(^  (.*?) ?\d{4}-\d\d-\d\d)");
         }},
        {"search hits", [](T& t) {
             t.press({ch('/')});
             t.press(ui_test::keys_of("seed_0001"));
             return matched(box_rows(t.screen(), "/ Search"), R"(^(\[.*\S)\s*$)");
         }},
        {"lineage nodes", [](T& t) {
             t.press({shift('L')});
             const Rows rows = t.screen();
             // The tree's rows, above the status row; each node without its connector and
             // its relation.
             Rows nodes;
             for (std::size_t y = 1; y + 3 < rows.size(); ++y) {
                 std::string row = rtrim(columns_of(rows[y], 1, t.width - 1));
                 const std::size_t tag = row.find('[');
                 if (tag == std::string::npos) continue;
                 row = row.substr(tag);
                 nodes.push_back(row.substr(0, row.find("  (")));
             }
             return nodes;
         }},
        {"TODO list: scope labels", [](T& t) {
             t.press({shift('T')});
             const Rows rows = t.screen();
             Rows items;
             for (std::size_t y = 1; y + 2 < rows.size() && !trim(rows[y]).empty(); ++y) {
                 const std::string item = trim(columns_of(rows[y], 1, t.width - 1));
                 if (item.empty()) break;
                 items.push_back(item);
             }
             return items;
         }},
        {"TODO scope picker: runs", [](T& t) {
             t.press({shift('T'), shift('R'), ch('a')});
             Rows items;
             for (const std::string& row : box_rows(t.screen(), "Select Run")) items.push_back(trim(row));
             return items;
         }},
        {"TODO scope picker: experiments", [](T& t) {
             t.press({shift('T'), shift('E'), ch('a')});
             Rows items;
             for (const std::string& row : box_rows(t.screen(), "Select Experiment")) items.push_back(trim(row));
             return items;
         }},
        {"selection window", [](T& t) {
             t.mark({0, 1, 2, 4});
             Rows labels;
             for (const std::string& row : box_rows(t.screen(), "3 Selected")) labels.push_back(rtrim(columns_of(row, 2, 40)));
             return labels;
         }},
        {"compare: pivot names", [](T& t) {
             t.state().config.compare.sections = {CompareSection::Pivot};
             t.mark({0, 1, 2, 4});
             t.press({ch('c')});
             return first_block_names(t.scrolled_body());
         }},
        {"compare: column headers", [](T& t) {
             t.state().config.compare.sections = {CompareSection::Pivot};
             t.mark({0, 1, 2, 4});
             t.press({ch('c')});
             return header_labels(header_rows(t.scrolled_body()));
         }},
        {"compare: curve legends", [](T& t) {
             t.state().config.compare.sections = {CompareSection::Curves};
             t.mark({0, 1, 2, 4});
             t.press({ch('c')});
             return ui_test::legend_entries(t.scrolled_body());
         }},
        {"diff: metric names", [](T& t) {
             t.mark({0, 4});
             t.press({ch('d')});
             return first_block_names(t.scrolled_body());
         }},
        {"diff: run headers", [](T& t) {
             t.mark({0, 1, 4});
             t.press({ch('d')});
             // Each label in a cell of 33 columns; every group's header repeats the baseline's
             // first, which is read once.
             Rows labels;
             for (const std::string& row : header_rows(t.scrolled_body())) {
                 const std::size_t first = row.find_first_not_of(' ');
                 for (std::size_t k = labels.empty() ? 0 : 1; first + 33 * k < text::display_width(row); ++k) {
                     labels.push_back(trim(columns_of(row, first + 33 * k, first + 33 * (k + 1))));
                 }
             }
             return labels;
         },
         // At 60 columns the body shows the baseline's column alone.
         false},
    };
}

// The registry's columns, each a list of its own: the cells of one column read off the rows
// under the header, where the table lays the column out.
std::vector<ListCase> registry_cases() {
    std::vector<ListCase> cases;
    static const char* const kColumns[] = {"registry: Name", "registry: Version", "registry: Framework",
                                           "registry: Run", "registry: Path", "registry: Created"};
    for (std::size_t c = 0; c < 6; ++c) {
        cases.push_back({kColumns[c], [c](ListsReadApart& t) {
                             t.press({shift('M')});
                             const Rows rows = t.screen();
                             const tui::Table layout({}, registry_columns(static_cast<std::uint16_t>(t.width - 2)));
                             const tui::Rect column = layout.column_areas(static_cast<std::uint16_t>(t.width - 2))[c];
                             Rows cells;
                             for (std::size_t y = 2; y + 2 < rows.size(); ++y) {
                                 const std::string cell = rtrim(columns_of(rows[y], 1 + column.x, 1 + column.x + column.width));
                                 if (cell.empty()) break;
                                 cells.push_back(cell);
                             }
                             return cells;
                         }});
    }
    return cases;
}

TEST_F(ListsReadApart, NoTwoRowsOfAListReadTheSame) {
    std::vector<ListCase> cases = list_cases();
    for (ListCase& c : registry_cases()) cases.push_back(std::move(c));
    for (const auto& [w, h] : {std::pair<std::uint16_t, std::uint16_t>{80, 24}, {60, 20}}) {
        for (const ListCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.list << " at " << w << " x " << h);
            begin(w, h);
            const Rows readings = c.read(*this);
            if (w == 80 || c.at_both_sizes) {
                EXPECT_GE(readings.size(), 2u) << "the list is not on the screen";
            }
            std::string all;
            for (const std::string& r : readings) all += "\n  " + r;
            for (std::size_t i = 0; i < readings.size(); ++i) {
                EXPECT_FALSE(trim(readings[i]).empty()) << "an empty row:" << all;
                for (std::size_t j = i + 1; j < readings.size(); ++j) {
                    EXPECT_NE(readings[i], readings[j]) << "rows " << i << " and " << j << " read the same:" << all;
                }
            }
        }
    }
}

// Every label of a nameless run holds its short id, in each view that names runs: the sweep's
// nameless runs of seeds 12, 8 and 4 are known by "TTSSRRQQ", "8T9V0W1X" and "r003-s04", and
// a nameless run of cls, the newest run of the store, alone beside cls's named one (so that
// no label reads as another's), by "8P3D5Z6Y"; it derives from the named one. Each view is
// read off the screen at 80 x 24, 60 x 20 and 200 x 50, with the nameless runs it shows.
TEST_F(ListsReadApart, NamelessRunsReadAsTheirShortIds) {
    const std::string seed12 = "TTSSRRQQ", seed8 = "8T9V0W1X", seed4 = "r003-s04", lone = "8P3D5Z6Y";
    store.add_run("01HV7Q2M4K8P3D5Z6Y", "e-cls", "completed", "2024-03-20T00:00:00Z");
    store.exec("INSERT INTO lineage (id, parent_type, parent_id, child_type, child_id, relation, created_at) VALUES "
               "(7, 'run', 'r-cls-1', 'run', '01HV7Q2M4K8P3D5Z6Y', 'fine_tuned', '2024-04-03T00:00:00Z')");
    struct Case {
        const char* view;
        std::function<Rows(ListsReadApart&)> read;
        std::vector<std::string> short_ids;  // each held by some row read
        bool at_60 = true;                   // whether the view shows them all at 60 x 20
    };
    using T = ListsReadApart;
    // Seeds 12 and 8 marked, the first the baseline.
    const auto marked = [](T& t, std::vector<CompareSection> sections, char32_t view) {
        t.state().config.compare.sections = std::move(sections);
        t.mark({0, 4});
        t.press({ch(view)});
    };
    const std::vector<Case> cases = {
        {"TODO scope picker", [](T& t) {
             t.press({shift('T'), shift('R'), ch('a')});
             return box_rows(t.screen(), "Select Run");
         }, {lone, seed12, seed8, seed4}},
        {"TODO input title", [](T& t) {
             t.press({shift('T'), shift('R'), ch('a'), kEnter});
             return matched(t.screen(), R"((New TODO.*\)))");
         }, {lone}},
        {"TODO list: scope labels", [](T& t) {
             t.press({shift('T')});
             return t.screen();
         }, {seed12, seed8}},
        {"compare title", [&](T& t) {
             marked(t, {CompareSection::Pivot}, U'c');
             return Rows{border_title(t.screen()[0])};
         }, {seed12, seed8}},
        {"diff title", [&](T& t) {
             marked(t, {CompareSection::Pivot}, U'd');
             return Rows{border_title(t.screen()[0])};
         }, {seed12, seed8}},
        {"compare: column headers", [&](T& t) {
             marked(t, {CompareSection::Pivot}, U'c');
             return header_labels(header_rows(t.scrolled_body()));
         }, {seed12, seed8}},
        {"compare: curve legends", [&](T& t) {
             marked(t, {CompareSection::Curves}, U'c');
             return ui_test::legend_entries(t.scrolled_body());
         }, {seed12, seed8}},
        // At 60 columns the body shows the baseline's column alone.
        {"diff: run headers", [&](T& t) {
             marked(t, {}, U'd');
             return header_rows(t.scrolled_body());
         }, {seed12, seed8}, false},
        {"lineage nodes", [](T& t) {
             t.press({shift('L')});
             return t.screen();
         }, {lone, seed12, seed8}},
        // The five newest: cls's nameless run, then seeds 12 to 9.
        {"dashboard: recent activity", [](T& t) { return section_rows(t.pane(), "Recent Activity"); }, {lone, seed12}},
    };
    for (const auto& [w, h] : {std::pair<std::uint16_t, std::uint16_t>{80, 24}, {60, 20}, {200, 50}}) {
        for (const Case& c : cases) {
            if (w == 60 && !c.at_60) continue;
            SCOPED_TRACE(testing::Message() << c.view << " at " << w << " x " << h);
            begin(w, h);
            const Rows rows = c.read(*this);
            std::string all;
            for (const std::string& r : rows) all += "\n  " + r;
            for (const std::string& id : c.short_ids) {
                EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                        [&](const std::string& row) { return row.find(id) != std::string::npos; }))
                    << "no row holds " << id << ":" << all;
            }
        }
    }
}

}  // namespace
}  // namespace quillet
