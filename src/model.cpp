/*
 * Decides whether a smaller value of a metric is the better one: the configured lists first, then
 * a built-in set of substrings. A name in both lists counts as lower-better, because minimize is
 * checked first.
 */
#include "model.h"

#include <algorithm>
#include <array>

#include "text/unicode.h"

namespace quillet {

bool is_lower_better(std::string_view name, const std::vector<std::string>& minimize,
                     const std::vector<std::string>& maximize) {
    if (std::find(minimize.begin(), minimize.end(), name) != minimize.end()) return true;
    if (std::find(maximize.begin(), maximize.end(), name) != maximize.end()) return false;
    // The match is on substrings of the lower-cased name, so "Val_Loss" contains "loss" and gives
    // true, while "accuracy" matches no entry and gives false.
    static constexpr std::array<std::string_view, 11> lower_is_better = {
        "loss", "error", "perplexity", "mse", "mae", "rmse", "nll", "cer", "wer", "fid", "divergence"};
    const std::string lowered = text::to_lower(name);
    return std::any_of(lower_is_better.begin(), lower_is_better.end(),
                       [&](std::string_view part) { return lowered.find(part) != std::string::npos; });
}

}  // namespace quillet
