// The .npy reader, and the three views that draw what it reads: the summary's table, the
// compare view's tables and the diff's deltas.
#include <string>

#include "app/compare.h"
#include "artifact.h"
#include "config/config.h"
#include "support.h"
#include "targets.h"
#include "ui/compare/compare.h"
#include "ui/compare/diff.h"
#include "ui/summary/summary.h"

namespace quillet::fuzz {

// Input: a byte giving the width of the views (times 4) and one the line their window
// starts at, then the file's bytes.
int npy(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::uint16_t width = static_cast<std::uint16_t>(in.byte() * 4);
    const std::size_t first_line = in.byte();
    const std::filesystem::path path = scratch_dir() / "table.npy";
    write_file(path, in.rest());
    const Result<TableData> table = load_table(path);
    if (!table.ok()) return 0;
    fuzz_check(table->rows.size() == table->n_rows);
    for (const auto& row : table->rows) fuzz_check(row.size() == table->n_cols);

    const Theme theme;
    const Config config;
    SummaryInput input;
    input.title = "fuzz";
    input.table = &*table;
    input.has_table_axes = true;
    input.width = width;
    {
        LineSink sink(first_line, 60);
        SummaryRenderer{theme}.build_lines(sink, input, {SummarySection::Tables}, {}, {});
    }

    CompareData compare;
    for (const char* label : {"base", "other"}) {
        CompareRunData run;
        run.run.id = label;
        run.label = label;
        run.matrix_tables.push_back(MatrixTable{"t", *table, std::nullopt});
        compare.runs.push_back(std::move(run));
    }
    compare.table_names = {"t"};
    {
        LineSink sink(first_line, 60);
        CompareView{theme}.build_body(sink, compare, config, width);
    }
    {
        LineSink sink(first_line, 60);
        DiffView{theme}.build_body(sink, compare, 0, width, config.metrics);
    }
    return 0;
}

}  // namespace quillet::fuzz
