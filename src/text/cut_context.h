#pragma once
// What cut_apart (text/cut.h) knows of a text and of a group of texts that read alike: where a
// text's clusters start, its words, where each text of the group differs from the others and
// what they all share, and the cuts of a text that show what tells it apart, best first.
// Every position handed out here is a cluster start of its text, so that no cut built from
// them splits a cluster.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/cut.h"

namespace text::cut_detail {

// Byte ranges [begin, end) of one text.
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
// The clusters of one text, [begin, end) in order.
using Clusters = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// One text to cut, measured once: its width, its cluster starts and its part starts moved to
// cluster starts.
class CutText {
public:
    explicit CutText(CutLabel label);

    std::string_view text() const { return label_.text; }
    // The label with its part starts at cluster starts.
    const CutLabel& label() const { return label_; }
    std::size_t width() const { return width_; }

    // The start of the cluster holding byte `at`; where no cluster holds it, of the control
    // character holding it; `at` itself where one starts, or at the end.
    std::size_t cluster_start(std::size_t at) const;
    // The end of the first cluster that ends after `from` (the end of the text when none does).
    std::size_t cluster_end(std::size_t from) const;
    // Whether byte `at` is a word break standing alone as a cluster ("/" with a mark on it is
    // part of a word): a new word starts after it.
    bool breaks_word_at(std::size_t at) const;
    // Where the word holding byte `at` starts: just after the last word break before it.
    std::size_t word_start(std::size_t at) const;
    // Appends the words of the text: runs of bytes between word breaks, and each break on its
    // own.
    void append_words(std::vector<std::string_view>& words) const;

private:
    CutLabel label_;
    std::size_t width_ = 0;
    // Clusters of a text with bytes other than ASCII; plain ASCII (every byte a cluster or a
    // control character) keeps none.
    Clusters clusters_;
    bool plain_ = true;
};

// Where each text of a group that reads alike differs from the others, and what they share.
struct GroupContext {
    // Per member, in the order given: the start of the first cluster that tells it from the
    // member sharing the longest start with it (its end when it is that member's start).
    std::vector<std::size_t> differs;
    // Per member: the same from the neighbour (in byte order) sharing the shorter start with
    // it; what it shows from there on tells it from both neighbours.
    std::vector<std::size_t> differs_first;
    // Per member: the ranges of its words that every member shares.
    std::vector<Ranges> shared;
};

// The context of a group of distinct texts (`members` index `texts`).
GroupContext group_context(std::span<const CutText> texts, std::span<const std::uint32_t> members);

// The cuts of `t` in `columns` that show where it differs from the others of its group
// (member `member` of `context`), best first: what they share given up; its plain start
// reaching the difference; its start and its end from the differing word (or cluster), the
// first difference before the last; its end alone when it ends where another goes on; "…" and
// the text from the difference on.
// At most `at_most` of them.
std::vector<std::string> readings_apart(const CutText& t, const GroupContext& context, std::size_t member,
                                        std::size_t columns, std::size_t at_most = SIZE_MAX);

// Cuts of `t` in `columns` to try when none of readings_apart is free, widest first: its end
// after "…" and its start before "…", at every width. "…" alone, which shows nothing, is none.
std::vector<std::string> last_resort_readings(const CutText& t, std::size_t columns);

// `label` with each part start that falls inside a cluster moved to that cluster's start: a
// part starts with the whole cluster ("/" and a mark on it). One inside a control character
// moves to its start.
CutLabel with_parts_at_cluster_starts(CutLabel label);

// `a`, `b` and `c` joined.
std::string joined(std::string_view a, std::string_view b, std::string_view c = {});

}  // namespace text::cut_detail
