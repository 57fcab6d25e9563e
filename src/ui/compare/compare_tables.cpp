// The compare view's tables section: the runs' matrix tables of one name side by side,
// one block per run, cells coloured by the highlight rules.
#include <algorithm>
#include <string>
#include <vector>

#include "text/number.h"
#include "text/width.h"
#include "ui/compare/analysis_sections.h"
#include "ui/compare/compare.h"
#include "ui/summary/summary.h"
#include "ui/summary/summary_chart.h"

namespace quillet {

namespace {

using tui::Line;
using tui::Span;
using tui::Style;

// The loop below counts every cell as this many columns when it decides where a cell would start,
// and the block width is sized from it too.
constexpr std::size_t kCellWidth = 10;
constexpr std::size_t kRowLabelWidth = 6;  // "  R" and the row number padded to 3

// A compared run that has the current table, and that run's table. The pointer is borrowed from
// `data` for the length of one call.
struct FoundTable {
    std::size_t run;  // index among the compared runs
    const TableData* table;
};

}  // namespace

// Each table name gets its own opening only if at least one run has a table of that name. Blocks
// all share the width of the widest table, so they line up. For example, 3 columns give a block of
// 10 × 3 + 6 = 36.
void CompareView::tables_section(LineSink& sink, const CompareData& data, const Config& config,
                                 std::uint16_t width) const {
    const Style row_label_style = Style{}.fg_(theme_.accent_dim);
    for (const std::string& name : data.table_names) {
        std::vector<FoundTable> found;
        for (std::size_t i = 0; i < data.runs.size(); ++i) {
            if (const MatrixTable* t = find_table(data.runs[i], name)) found.push_back({i, &t->table});
        }
        if (found.empty()) continue;
        push_section_opening(sink, theme_, "  " + name);

        std::size_t max_cols = 0;
        for (const FoundTable& f : found) max_cols = std::max<std::size_t>(max_cols, f.table->n_cols);
        const std::size_t block = kCellWidth * max_cols + kRowLabelWidth;
        const std::size_t per_line = blocks_per_line(width, block, kBlockGap, found.size());
        const auto groups = cut_into_groups(found.size(), per_line);
        // cut_run_labels gives one label per compared run, so `titles` is indexed by run
        // (`found[b].run`) and not by block.
        const std::vector<std::string> titles = cut_run_labels(data, block_title_room(width, block, per_line));

        for (const auto& [begin, end] : groups) {
            // A line out of view is skipped rather than built, so the sink still counts every line
            // of the body.
            if (sink.visible_next()) {
                Line title;
                for (std::size_t b = begin; b < end; ++b) {
                    if (b > begin) title.push(Span(std::string(kBlockGap, ' ')));
                    // Padding past the body's width would never show.
                    const std::size_t pad = std::min<std::size_t>(block - 2, width);
                    title.push(Span("  " + text::pad_to_width(titles[found[b].run], pad),
                                    Style{}.fg_(run_palette_color(found[b].run)).add(tui::Modifier::Bold)));
                }
                sink.push(std::move(title));
            } else {
                sink.skip(1);
            }

            // A group runs to its tallest table, so a shorter table's block is filled with blanks
            // below its last row.
            std::size_t rows = 0;
            for (std::size_t b = begin; b < end; ++b) rows = std::max<std::size_t>(rows, found[b].table->n_rows);
            for (std::size_t r = 0; r < rows; ++r) {
                if (!sink.visible_next()) {
                    sink.skip(1);
                    continue;
                }
                Line line;
                for (std::size_t b = begin; b < end; ++b) {
                    if (b > begin) line.push(Span(std::string(kBlockGap, ' ')));
                    const TableData& table = *found[b].table;
                    // This tests `rows.size()` rather than `n_rows`, so a row is never read past
                    // the stored rows.
                    if (r >= table.rows.size()) {
                        line.push(Span(std::string(std::min<std::size_t>(block, width), ' ')));
                        continue;
                    }
                    line.push(Span(table_row_label(r), row_label_style));
                    // Cells that would start past the body's right edge are never seen.
                    std::size_t at = line.width();
                    for (const CellValue& cell : table.rows[r]) {
                        // `at` counts from the line's width so far, gaps and earlier blocks
                        // included.
                        if (at >= width) break;
                        line.push(table_cell_span(cell, config.tables.highlight));
                        at += kCellWidth;
                    }
                }
                sink.push(std::move(line));
            }
            // This empty line closes each group, the last one included.
            sink.push_empty();
        }
    }
}

}  // namespace quillet
