// The row index of the compare data: every pivot and config cell read out of the runs once
// per load, so that a frame costs the rows it shows, not parameters × parameters × runs.
#include <atomic>
#include <cmath>
#include <unordered_map>

#include "app/compare.h"
#include "model.h"
#include "numeric.h"
#include "text/number.h"
#include "text/width.h"

namespace quillet {
namespace {

// The rows of one section: `cell(run, row)` gives a cell's text, `same(row)` the row's
// rule; fills the texts (when asked), the widest cell and the rule per row.
template <class Text, class Same>
void fill_rows(std::size_t rows, std::size_t runs, Text&& text_of, Same&& same_of, std::vector<std::string>* texts,
               std::vector<std::size_t>& widest, std::vector<bool>& same) {
    if (texts != nullptr) texts->reserve(rows * runs);
    widest.assign(rows, 0);
    same.assign(rows, true);
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t run = 0; run < runs; ++run) {
            std::string text = text_of(row, run);
            widest[row] = std::max(widest[row], text::display_width(text));
            if (texts != nullptr) texts->push_back(std::move(text));
        }
        same[row] = same_of(row);
    }
}

bool texts_equal(const std::vector<std::string>& texts, std::size_t row, std::size_t runs) {
    for (std::size_t run = 1; run < runs; ++run) {
        if (texts[row * runs + run] != texts[row * runs]) return false;
    }
    return true;
}

}  // namespace

std::uint64_t LoadIdentity::next() {
    static std::atomic<std::uint64_t> taken{0};
    return ++taken;
}

bool same_metric_value(double a, double b) {
    if (std::isinf(a) || std::isinf(b)) return a == b;
    // Not "below EPSILON" covers a NaN on either side.
    return std::fabs(a - b) < EPSILON;
}

bool CompareData::rows_indexed() const {
    const std::size_t n = runs.size();
    return rows.runs == n && rows.metric_values.size() == metric_keys.size() * n &&
           rows.param_texts.size() == param_keys.size() * n && rows.config_texts.size() == config_keys.size() * n &&
           rows.metric_same.size() == metric_keys.size() && rows.param_same.size() == param_keys.size() &&
           rows.config_same.size() == config_keys.size();
}

void index_compare_rows(CompareData& data) {
    CompareRowIndex index;
    const std::size_t runs = data.runs.size();
    index.runs = runs;

    // Each run's own lists, by name: the first entry of a name stands for it.
    std::vector<std::unordered_map<std::string_view, double>> metrics(runs);
    std::vector<std::unordered_map<std::string_view, std::string_view>> params(runs);
    for (std::size_t r = 0; r < runs; ++r) {
        for (const ScalarMetric& m : data.runs[r].latest_metrics) metrics[r].try_emplace(m.name, m.value);
        for (const RunParam& p : data.runs[r].params) params[r].try_emplace(p.name, p.value);
    }

    index.metric_values.reserve(data.metric_keys.size() * runs);
    for (const std::string& key : data.metric_keys) {
        for (std::size_t r = 0; r < runs; ++r) {
            const auto it = metrics[r].find(key);
            index.metric_values.push_back(it == metrics[r].end() ? std::nullopt : std::optional<double>(it->second));
        }
    }
    fill_rows(
        data.metric_keys.size(), runs,
        [&](std::size_t row, std::size_t run) {
            const std::optional<double>& v = index.metric_values[row * runs + run];
            return v ? text::fixed_text(*v, 4) : std::string("-");
        },
        [&](std::size_t row) {
            // Neighbouring pairs: a value on one side only, or two values that are not one.
            for (std::size_t run = 1; run < runs; ++run) {
                const std::optional<double>& a = index.metric_values[row * runs + run - 1];
                const std::optional<double>& b = index.metric_values[row * runs + run];
                if (a.has_value() != b.has_value()) return false;
                if (a && !same_metric_value(*a, *b)) return false;
            }
            return true;
        },
        nullptr, index.metric_widest, index.metric_same);

    fill_rows(
        data.param_keys.size(), runs,
        [&](std::size_t row, std::size_t run) {
            const auto it = params[run].find(data.param_keys[row]);
            return it == params[run].end() ? std::string("-") : std::string(it->second);
        },
        [&](std::size_t row) { return texts_equal(index.param_texts, row, runs); }, &index.param_texts,
        index.param_widest, index.param_same);

    fill_rows(
        data.config_keys.size(), runs,
        [&](std::size_t row, std::size_t run) {
            return config_value_text(data.runs[run], data.config_keys[row]).value_or("-");
        },
        [&](std::size_t row) { return texts_equal(index.config_texts, row, runs); }, &index.config_texts,
        index.config_widest, index.config_same);

    data.rows = std::move(index);
    data.load = LoadIdentity{};
}

}  // namespace quillet
