// The JSON texts of the store's cells: a run's configuration, tags and an artifact's
// metadata, through everything that reads them for a frame.
#include <string>
#include <vector>

#include "app/compare.h"
#include "app/json_text.h"
#include "app/popups.h"
#include "support.h"
#include "targets.h"
#include "ui/explorer/info_tab.h"
#include "ui/finders/run_list_text.h"
#include "ui/summary/summary.h"
#include "ui/summary/summary_layout.h"

namespace quillet::fuzz {

namespace {

// The next text of the input, up to a 0 byte (which it takes) or the end.
std::string next_text(std::string_view& rest) {
    const std::size_t end = rest.find('\0');
    std::string text(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return text;
}

}  // namespace

// Input: a byte giving the summary's width, then the configuration, the tags, the notes
// and an artifact's metadata, each ended by a 0 byte.
int json_cells(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::uint16_t width = static_cast<std::uint16_t>(in.byte() * 2);
    std::string_view rest = in.rest();
    Run run;
    run.id = "run";
    run.experiment_id = "exp";
    run.started_at = "2024-01-01T00:00:00Z";
    run.status = RunStatus(RunStatusKind::Completed);
    run.config = next_text(rest);
    run.tags = next_text(rest);
    run.notes = next_text(rest);
    const std::optional<std::string> metadata = next_text(rest);

    const Theme theme;
    (void)info_tab::lines(run, InfoConfig{}, theme);
    (void)parse_tag_list(run.tags);
    (void)RunFilterText(run).contains("a");
    (void)axis_labels_from_metadata(metadata);
    Run other = run;
    other.config = metadata;
    const std::vector<Run> runs = {run, other};
    const std::vector<std::string> keys = differing_config_keys(runs);
    (void)differing_config_summary(run, keys);
    if (const auto parsed = parse_json_limited(*run.config)) {
        (void)compact_json_text(*parsed);
        (void)format_json_value(*parsed);
        std::vector<ConfigKey> config_keys;
        collect_config_keys(*parsed, config_keys);
    }

    // The summary's runs section: names, tag chips, configurations.
    SummaryInput input;
    input.title = "fuzz";
    input.runs = runs;
    input.width = width;
    SummaryRenderer renderer{theme};
    LineSink sink;
    renderer.build_lines(sink, input, {SummarySection::Runs}, {}, {});
    return 0;
}

}  // namespace quillet::fuzz
