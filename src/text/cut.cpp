#include "text/cut.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

#include "text/width.h"

namespace text {

namespace {

// Bytes after which a new word starts: a cut that keeps a word keeps it from its start.
bool is_word_break(char c) { return c == '/' || c == '_' || c == '-' || c == '.' || c == ':' || c == ' '; }

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

// Where the grapheme cluster holding byte `at` starts (`at` itself past the last cluster).
std::size_t cluster_start(std::string_view s, std::size_t at) {
    struct Ctx {
        std::size_t at, start;
    } ctx{at, at};
    detail::walk_clusters(
        s,
        [](void* p, std::size_t begin, std::size_t end, int) {
            auto* c = static_cast<Ctx*>(p);
            if (begin > c->at) return false;
            if (c->at < end) {
                c->start = begin;
                return false;
            }
            return true;
        },
        &ctx);
    return ctx.start;
}

// The end of the cluster that starts at `from` (`from` itself at the end of the text).
std::size_t cluster_end(std::string_view s, std::size_t from) {
    if (from >= s.size()) return s.size();
    const std::string_view rest = s.substr(from);
    std::size_t end = rest.size();
    detail::walk_clusters(
        rest,
        [](void* p, std::size_t, std::size_t e, int) {
            *static_cast<std::size_t*>(p) = e;
            return false;
        },
        &end);
    return from + end;
}

std::size_t common_prefix(std::string_view a, std::string_view b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(ia - a.begin());
}

// The first word break at or after which `s` is still the word holding byte `at`.
std::size_t word_start(std::string_view s, std::size_t at) {
    for (std::size_t i = std::min(at, s.size()); i > 0; --i) {
        if (is_word_break(s[i - 1])) return i;
    }
    return 0;
}

// s's start, "…" and s from `tail_from` on, when the tail leaves room for one column of start.
std::optional<std::string> keep_start_and_end(std::string_view s, std::size_t tail_from, std::size_t columns) {
    if (tail_from == 0 || tail_from > s.size()) return std::nullopt;
    const std::string_view tail = s.substr(tail_from);
    const std::size_t tail_width = display_width(tail);
    if (tail_width + 2 > columns) return std::nullopt;
    const std::string_view head = prefix_by_width(s.substr(0, tail_from), columns - 1 - tail_width);
    if (head.empty()) return std::nullopt;
    return joined(head, kEllipsis, tail);
}

// "…" and s from `from` on, cut at its end, when what is kept reaches byte `reach`.
std::optional<std::string> from_the_middle(std::string_view s, std::size_t from, std::size_t reach,
                                           std::size_t columns) {
    if (from == 0 || from > s.size() || columns < 2) return std::nullopt;
    const std::string_view rest = s.substr(from);
    if (display_width(rest) <= columns - 1) return joined(kEllipsis, rest);
    if (columns < 3) return std::nullopt;
    const std::string_view kept = prefix_by_width(rest, columns - 2);
    if (from + kept.size() < reach) return std::nullopt;
    return joined(kEllipsis, kept, kEllipsis);
}

// The cuts of `s` that show where it differs from the labels it reads alike with: from byte
// `differs` on (the start of the first cluster that tells it from the one sharing most of its
// start; the end of `s` when `s` is that label's start), best first.
std::vector<std::string> cuts_where_it_differs(std::string_view s, std::size_t differs, std::size_t columns) {
    std::vector<std::string> cuts;
    const std::size_t reach = cluster_end(s, differs);
    // Where the words that tell it apart start: the word holding the difference, or the one
    // after it when the difference is a break (its next word is what the other lacks).
    const std::size_t word =
        differs < s.size() && is_word_break(s[differs]) ? differs + 1 : word_start(s, differs);
    if (display_width(s.substr(0, reach)) + 1 <= columns) cuts.push_back(cut_end(s, columns));
    for (std::size_t from : {word, differs}) {
        if (auto cut = keep_start_and_end(s, from, columns)) cuts.push_back(std::move(*cut));
    }
    for (std::size_t from : {word, differs}) {
        if (auto cut = from_the_middle(s, from, reach, columns)) cuts.push_back(std::move(*cut));
    }
    return cuts;
}

// The words of a text: runs of bytes between word breaks, and each break on its own.
std::vector<std::string_view> words_of(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!is_word_break(s[i])) continue;
        if (i > start) words.push_back(s.substr(start, i - start));
        words.push_back(s.substr(i, 1));
        start = i + 1;
    }
    if (start < s.size()) words.push_back(s.substr(start));
    return words;
}

// Byte ranges [begin, end) of one text.
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// For each text of a group, the ranges of its words that every text of the group shares:
// words at the same place when all have as many words, else the words of their common start
// and of their common end.
std::vector<Ranges> shared_words(const std::vector<std::string_view>& texts) {
    std::vector<std::vector<std::string_view>> words;
    words.reserve(texts.size());
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    bool same_count = true;
    for (std::string_view t : texts) {
        words.push_back(words_of(t));
        if (words.size() > 1 && words.back().size() != words.front().size()) same_count = false;
        fewest = std::min(fewest, words.back().size());
    }
    const auto all_agree = [&](auto word_at) {
        return std::all_of(words.begin(), words.end(), [&](const auto& w) { return word_at(w) == word_at(words.front()); });
    };
    std::vector<bool> shared_front(fewest, false), shared_back(fewest, false);
    if (same_count) {
        for (std::size_t k = 0; k < fewest; ++k) shared_front[k] = all_agree([k](const auto& w) { return w[k]; });
    } else {
        std::size_t front = 0;
        while (front < fewest && all_agree([front](const auto& w) { return w[front]; })) shared_front[front++] = true;
        for (std::size_t back = 0; back + front < fewest; ++back) {
            if (!all_agree([back](const auto& w) { return w[w.size() - 1 - back]; })) break;
            shared_back[back] = true;
        }
    }
    std::vector<Ranges> out(texts.size());
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const auto& w = words[t];
        Ranges& ranges = out[t];
        for (std::size_t k = 0; k < w.size(); ++k) {
            const bool shared = (k < fewest && shared_front[k]) ||
                                (w.size() - 1 - k < fewest && shared_back[w.size() - 1 - k]);
            if (!shared) continue;
            const std::size_t begin = static_cast<std::size_t>(w[k].data() - texts[t].data());
            const std::size_t end = begin + w[k].size();
            if (!ranges.empty() && ranges.back().second == begin) {
                ranges.back().second = end;
            } else {
                ranges.emplace_back(begin, end);
            }
        }
    }
    return out;
}

// Where the parts of a label after its first start (CutLabel), ascending; none for a plain name.
std::vector<std::size_t> part_starts(const CutLabel& label) {
    std::vector<std::size_t> starts;
    const std::size_t size = label.text.size();
    if (label.keep_from > 0 && label.keep_from < size) starts.push_back(label.keep_from);
    if (label.keep_last_from > label.keep_from && label.keep_last_from < size) starts.push_back(label.keep_last_from);
    return starts;
}

// The label's text with its shared ranges given up, each for one "…" (a range that gives
// more than needed keeps its start), until it fits in `columns`; nothing when giving up all
// of them is not enough. The ranges of a label's part that goes first are given up before
// those of the parts after it (a range across two parts counts as two); within a part, the
// longest first. What is not shared shows whole: all that tells the texts apart.
std::optional<std::string> without_shared(const CutLabel& label, const Ranges& whole_ranges, std::size_t columns) {
    const std::string_view s = label.text;
    std::size_t excess = display_width(s);
    if (excess <= columns) return std::string(s);
    excess -= columns;
    const std::vector<std::size_t> starts = part_starts(label);
    Ranges shared;
    for (auto [begin, end] : whole_ranges) {
        for (std::size_t at : starts) {
            if (begin < at && at < end) {
                shared.emplace_back(begin, at);
                begin = at;
            }
        }
        shared.emplace_back(begin, end);
    }
    std::vector<std::size_t> order(shared.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<std::size_t> widths(shared.size()), parts(shared.size());
    for (std::size_t r = 0; r < shared.size(); ++r) {
        widths[r] = display_width(s.substr(shared[r].first, shared[r].second - shared[r].first));
        parts[r] = static_cast<std::size_t>(
            std::count_if(starts.begin(), starts.end(), [&](std::size_t at) { return at <= shared[r].first; }));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return parts[a] != parts[b] ? parts[a] < parts[b] : widths[a] > widths[b];
    });
    // What each range keeps of its start before its "…"; absent: shown whole.
    std::vector<std::optional<std::string_view>> kept(shared.size());
    for (std::size_t r : order) {
        if (excess == 0) break;
        if (widths[r] < 2) continue;  // one column for one "…" gives nothing
        const std::string_view range = s.substr(shared[r].first, shared[r].second - shared[r].first);
        const std::size_t keep = widths[r] - 1 > excess ? widths[r] - 1 - excess : 0;
        kept[r] = prefix_by_width(range, keep);
        const std::size_t given = widths[r] - display_width(*kept[r]) - 1;
        excess -= std::min(excess, given);
    }
    if (excess > 0) return std::nullopt;
    std::string out;
    std::size_t at = 0;
    for (std::size_t r = 0; r < shared.size(); ++r) {
        if (!kept[r]) continue;
        out.append(s.substr(at, shared[r].first - at)).append(*kept[r]).append(kEllipsis);
        at = shared[r].second;
    }
    out.append(s.substr(at));
    return out;
}

// Rounds of cutting apart: each moves the labels that still read alike to a cut that shows
// their difference; a few suffice, since each round only ever shows more of a difference.
constexpr int kRounds = 4;

// For each label of a group that reads alike, where it differs from the others of the group
// (see cuts_where_it_differs): the longest start it shares with another text of the group is
// the one it shares with its neighbours in byte order.
std::vector<std::size_t> where_they_differ(std::span<const CutLabel> labels, std::vector<std::size_t> group) {
    std::sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) { return labels[a].text < labels[b].text; });
    std::vector<std::size_t> out(labels.size(), 0);
    for (std::size_t k = 0; k < group.size(); ++k) {
        const std::string_view s = labels[group[k]].text;
        std::size_t shared = 0;
        // The nearest different text on each side.
        for (std::size_t j = k; j-- > 0;) {
            if (labels[group[j]].text != s) {
                shared = std::max(shared, common_prefix(s, labels[group[j]].text));
                break;
            }
        }
        for (std::size_t j = k + 1; j < group.size(); ++j) {
            if (labels[group[j]].text != s) {
                shared = std::max(shared, common_prefix(s, labels[group[j]].text));
                break;
            }
        }
        out[group[k]] = cluster_start(s, shared);
    }
    return out;
}

}  // namespace

std::string cut_end(std::string_view s, std::size_t columns) {
    if (display_width(s) <= columns) return std::string(s);
    if (columns == 0) return {};
    return joined(prefix_by_width(s, columns - 1), kEllipsis);
}

std::string cut_label(CutLabel label, std::size_t columns) {
    const std::string_view s = label.text;
    if (display_width(s) <= columns) return std::string(s);
    // The part that stays longest, and what goes before it, cut as a label of its own.
    std::size_t stays = label.keep_from;
    CutLabel before{s.substr(0, stays)};
    if (label.keep_last_from > label.keep_from && label.keep_last_from < s.size()) {
        stays = label.keep_last_from;
        before = CutLabel{s.substr(0, stays), label.keep_from};
    }
    if (stays == 0 || stays >= s.size()) return cut_end(s, columns);
    const std::string_view kept = s.substr(stays);
    const std::size_t kept_width = display_width(kept);
    if (kept_width + 1 <= columns) return joined(cut_label(before, columns - kept_width), kept);
    if (columns == 0) return {};
    return joined(kEllipsis, cut_end(kept, columns - 1));
}

std::vector<std::string> cut_apart(std::span<const CutLabel> labels, std::size_t columns) {
    const std::size_t n = labels.size();
    std::vector<std::string> shown;
    shown.reserve(n);
    for (std::size_t i = 0; i < n; ++i) shown.push_back(cut_label(labels[i], columns));

    std::vector<std::size_t> order(n);
    for (int round = 0; round < kRounds; ++round) {
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return shown[a] < shown[b]; });
        bool changed = false;
        for (std::size_t begin = 0; begin < n;) {
            std::size_t end = begin + 1;
            while (end < n && shown[order[end]] == shown[order[begin]]) ++end;
            const std::vector<std::size_t> group(order.begin() + static_cast<std::ptrdiff_t>(begin),
                                                 order.begin() + static_cast<std::ptrdiff_t>(end));
            begin = end;
            const bool alike = std::any_of(group.begin(), group.end(), [&](std::size_t i) {
                return labels[i].text != labels[group.front()].text;
            });
            if (!alike) continue;
            const std::vector<std::size_t> differs = where_they_differ(labels, group);
            std::vector<std::string_view> texts;
            for (std::size_t i : group) texts.push_back(labels[i].text);
            const std::vector<Ranges> shared = shared_words(texts);
            const std::string read_alike = shown[group.front()];
            for (std::size_t k = 0; k < group.size(); ++k) {
                const std::size_t i = group[k];
                // A label shown whole reads as itself; the cut ones must move.
                if (shown[i] == labels[i].text) continue;
                // Best, what they share given up; else a cut that shows where it differs from
                // the one most like it.
                std::vector<std::string> cuts;
                if (auto apart = without_shared(labels[i], shared[k], columns)) cuts.push_back(std::move(*apart));
                for (std::string& cut : cuts_where_it_differs(labels[i].text, differs[i], columns)) {
                    cuts.push_back(std::move(cut));
                }
                for (std::string& cut : cuts) {
                    if (cut == read_alike) continue;
                    shown[i] = std::move(cut);
                    changed = true;
                    break;
                }
            }
        }
        if (!changed) break;
    }
    return shown;
}

std::vector<std::string> cut_apart(std::span<const std::string> names, std::size_t columns) {
    std::vector<CutLabel> labels;
    labels.reserve(names.size());
    for (const std::string& name : names) labels.push_back(CutLabel{name, 0});
    return cut_apart(labels, columns);
}

}  // namespace text
