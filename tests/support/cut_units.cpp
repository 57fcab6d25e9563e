/*
 * Splits a text into cut units: walk_clusters passes each cluster and its width into a list, then
 * the bytes before, between and after clusters become zero-width control units, one per decoded
 * character, so the units cover the text in order.
 */
#include "support/cut_units.h"

#include "text/width.h"

namespace test_support {

std::vector<CutUnit> cut_units(std::string_view s) {
    std::vector<CutUnit> clusters;
    text::detail::walk_clusters(
        s,
        [](void* p, std::size_t begin, std::size_t end, int width) {
            static_cast<std::vector<CutUnit>*>(p)->push_back({begin, end, static_cast<std::size_t>(width), true});
            return true;
        },
        &clusters);
    std::vector<CutUnit> units;
    std::size_t at = 0;
    const auto controls_up_to = [&](std::size_t end) {
        while (at < end) {
            const std::size_t from = at;
            // Each unit spans from `at` to wherever decode_utf8 leaves it.
            text::decode_utf8(s, at);
            units.push_back({from, at, 0, false});
        }
    };
    for (const CutUnit& c : clusters) {
        controls_up_to(c.begin);
        units.push_back(c);
        // Resuming past the cluster keeps its bytes out of the control units.
        at = c.end;
    }
    controls_up_to(s.size());
    return units;
}

}  // namespace test_support
