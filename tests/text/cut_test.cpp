#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "support/cut_oracle.h"
#include "text/cut.h"
#include "text/width.h"

namespace {

using text::CutLabel;

// Whether `reading` shows `word` as a word of its own: bounded on each side by the reading's
// edge, a word break or "…" (so "00" is not found in "000").
bool shows_word(std::string_view reading, std::string_view word) {
    const auto bounded_before = [&](std::size_t at) {
        if (at == 0) return true;
        const std::string_view before = reading.substr(0, at);
        return before.ends_with(text::kEllipsis) ||
               std::string_view("/_-.: ").find(before.back()) != std::string_view::npos;
    };
    const auto bounded_after = [&](std::size_t at) {
        if (at == reading.size()) return true;
        const std::string_view after = reading.substr(at);
        return after.starts_with(text::kEllipsis) ||
               std::string_view("/_-.: ").find(after.front()) != std::string_view::npos;
    };
    for (std::size_t at = reading.find(word); at != std::string_view::npos; at = reading.find(word, at + 1)) {
        if (bounded_before(at) && bounded_after(at + word.size())) return true;
    }
    return false;
}

// Whether `reading` is `name` with runs of its clusters left out, each run standing as one
// "…": the pieces between the marks are runs of whole clusters of the name, in order, the first
// from its start and the last to its end. (The names tested hold no "…" of their own.)
bool is_cut_between_clusters(std::string_view name, std::string_view reading) {
    std::vector<bool> bounds(name.size() + 1, false);
    bounds[0] = true;
    text::detail::walk_clusters(
        name,
        [](void* p, std::size_t begin, std::size_t end, int) {
            (*static_cast<std::vector<bool>*>(p))[begin] = true;
            (*static_cast<std::vector<bool>*>(p))[end] = true;
            return true;
        },
        &bounds);
    const auto bound = [&](std::size_t at) { return at <= name.size() && bounds[at]; };
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0;;) {
        const std::size_t mark = reading.find(text::kEllipsis, from);
        pieces.push_back(reading.substr(from, mark == std::string_view::npos ? std::string_view::npos : mark - from));
        if (mark == std::string_view::npos) break;
        from = mark + text::kEllipsis.size();
    }
    if (pieces.size() == 1) return reading == name;
    if (!name.starts_with(pieces.front()) || !bound(pieces.front().size())) return false;
    std::size_t at = pieces.front().size();
    for (std::size_t k = 1; k + 1 < pieces.size(); ++k) {
        std::size_t found = name.find(pieces[k], at + 1);
        while (found != std::string_view::npos && !(bound(found) && bound(found + pieces[k].size()))) {
            found = name.find(pieces[k], found + 1);
        }
        if (pieces[k].empty() || found == std::string_view::npos) return false;
        at = found + pieces[k].size();
    }
    const std::string_view last = pieces.back();
    return name.ends_with(last) && bound(name.size() - last.size()) && name.size() - last.size() > at;
}

std::string layer_head_name(int layer, int head) {
    return fmt::format("model.encoder.layers.{:03}.attention.head_{:02}.dropout_probability", layer, head);
}

TEST(TextCut, CutEndMarksWhatIsLeftOut) {
    struct Case {
        const char* text;
        std::size_t columns;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"1.0.10-release-candidate", 24, "1.0.10-release-candidate"},
        {"1.0.10-release-candidate", 5, "1.0.…"},
        {"±63783.9337", 8, "±63783.…"},
        {"abc", 1, "…"},
        {"abc", 0, ""},
        {"中文字", 4, "中…"},  // a wide cluster never straddles the edge
        {"e\u0301e\u0301e\u0301", 2, "e\u0301…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text::cut_end(c.text, c.columns), c.shown);
        EXPECT_LE(text::display_width(text::cut_end(c.text, c.columns)), c.columns);
    }
}

TEST(TextCut, ALabelGivesUpItsFirstPartBeforeItsSecond) {
    struct Case {
        CutLabel label;
        std::size_t columns;
        const char* shown;
    };
    const std::string exp_run = "contrastive_temperature_sweep/run-a";
    const std::string long_run = "exp/temperature_value_003";
    const std::string curve = "contrastive_sweep/seed_0001: loss_step";
    const std::vector<Case> cases = {
        {{exp_run, 29}, 40, "contrastive_temperature_sweep/run-a"},
        {{exp_run, 29}, 12, "contr…/run-a"},
        {{exp_run, 29}, 7, "…/run-a"},
        {{exp_run, 29}, 6, "…/run…"},  // the part that stays is cut last, at its end
        {{exp_run, 29}, 2, "…"},       // one "…" where nothing of either part fits
        {{long_run, 3}, 10, "…/tempera…"},
        {{exp_run, 0}, 12, "contrastive…"},  // a plain name is cut at its end
        // Three parts: the experiment goes first, then the run, and the curve's name last.
        {{curve, 17, 27}, 38, "contrastive_sweep/seed_0001: loss_step"},
        {{curve, 17, 27}, 30, "contrast…/seed_0001: loss_step"},
        {{curve, 17, 27}, 21, "…/seed_00…: loss_step"},
        {{curve, 17, 27}, 12, "…: loss_step"},
        {{curve, 17, 27}, 9, "…: loss_…"},
        // A last part too wide for 20 columns or more leaves the run up to half of them.
        {{"exp/run7: optimizer.scheduler.warmup_steps", 3, 8}, 20, "…/run7: optimizer.s…"},
        {{"exp/seed_0001_of_the_sweep: optimizer.scheduler.warmup_steps", 3, 26}, 24, "…/seed_0001…: optimizer…"},
        {{curve, 0, 27}, 21, "contrasti…: loss_step"},   // a run's label of one part
        {{curve, 27, 17}, 21, "contrasti…: loss_step"},  // a last part not past the second is none
        // A part that would start inside a cluster starts with the cluster ("/" and its mark).
        {{"exp/\u0301run", 4}, 6, "e…/\u0301run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} in {}", c.label.text, c.columns));
        EXPECT_EQ(text::cut_label(c.label, c.columns), c.shown);
    }
}

TEST(TextCut, NamesOfOneListAreCutApart) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::size_t columns;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"they differ at their end: the start and the differing word stay",
         {"val/accuracy_top1", "val/accuracy_top5"}, 15, {"val/accura…top1", "val/accura…top5"}},
        {"they differ in the middle of a long shared start and end: the words where they differ",
         {"temperature_value_003_cosine_seed_0001", "temperature_value_004_cosine_seed_0001"}, 14,
         {"…003_cosine_s…", "…004_cosine_s…"}},
        {"where the plain cut shows the difference it stays",
         {"temperature_value_003_cosine_seed_0001", "temperature_value_004_cosine_seed_0001"}, 27,
         {"temperature_value_003_cosi…", "temperature_value_004_cosi…"}},
        {"names that differ early keep their plain cut", {"alpha_long_name", "beta_long_name"}, 8,
         {"alpha_l…", "beta_lo…"}},
        {"a name shown whole stays whole beside its cut namesakes",
         {"loss", "loss_with_a_long_suffix_a", "loss_with_a_long_suffix_b"}, 10, {"loss", "loss_wit…a", "loss_wit…b"}},
        {"one name twice reads the same", {"abcdefgh", "abcdefgh"}, 5, {"abcd…", "abcd…"}},
        {"two columns still show where they differ", {"abc1", "abc2"}, 2, {"…1", "…2"}},
        {"one column cannot", {"abc1", "abc2"}, 1, {"…", "…"}},
        {"wide text is cut apart by columns", {"实验名称甲组", "实验名称乙组"}, 7, {"实…甲组", "实…乙组"}},
        {"a name that is another's start shows its end", {"learning_rate", "learning_rate_warmup"}, 9,
         {"lear…rate", "l…_warmup"}},
        {"names parting at a letter one of them marks both show it", {"rune\u03011_cosine_final", "rune2x_cosine_final"}, 4,
         {"…e\u03011…", "…e2…"}},
        {"names parting at a letter the first of them in byte order marks both show it",
         {"rune\u03011_cosine_final", "rune\u03bb2x_cosine_final"}, 4, {"…e\u03011…", "…e\u03bb…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> shown = text::cut_apart(c.names, c.columns);
        EXPECT_EQ(shown, c.shown);
        for (const std::string& s : shown) EXPECT_LE(text::display_width(s), c.columns) << s;
    }
}

TEST(TextCut, LabelsReadAlikeAreCutWhereTheyDiffer) {
    // Two experiments' runs of one name: the run part stays while it tells them apart; where
    // it does not, what tells the experiments apart shows, the rest of their part given up.
    const std::vector<CutLabel> same_run = {{"exp_one/run-1", 7}, {"exp_two/run-1", 7}};
    EXPECT_EQ(text::cut_apart(same_run, 10), (std::vector<std::string>{"…one/run-1", "…two/run-1"}));
    const std::vector<CutLabel> other_runs = {{"exp_one/run-1", 7}, {"exp_one/run-2", 7}};
    EXPECT_EQ(text::cut_apart(other_runs, 10), (std::vector<std::string>{"exp…/run-1", "exp…/run-2"}));
    // What they share across both parts: the experiment's part goes before the run's.
    const std::vector<CutLabel> sweep = {{"contrastive_sweep/temperature_seed_0001", 17},
                                         {"contrastive_sweep/temperature_seed_0002", 17}};
    EXPECT_EQ(text::cut_apart(sweep, 20), (std::vector<std::string>{"…/temperature_s…0001", "…/temperature_s…0002"}));
    // Of three parts, the second goes before the last.
    const std::vector<CutLabel> curves = {{"sweep/seed_0001: loss_step", 5, 15}, {"sweep/seed_0002: loss_step", 5, 15}};
    EXPECT_EQ(text::cut_apart(curves, 19), (std::vector<std::string>{"…/s…0001: loss_step", "…/s…0002: loss_step"}));
    // What goes of the first part and of the second side by side goes for one "…".
    EXPECT_EQ(text::cut_apart(curves, 17), (std::vector<std::string>{"…0001: loss_step", "…0002: loss_step"}));
}

// A sweep's names, alike but for one field in the middle and their ends: wherever what
// tells them apart fits, no two read the same, and none is ever wider than its room or cut
// without its mark.
TEST(TextCut, ASweepStaysApartWhereWhatTellsThemApartFits) {
    std::vector<std::string> names;
    for (int lr = 1; lr <= 3; ++lr) {
        for (int seed = 1; seed <= 12; ++seed) {
            names.push_back(fmt::format("temperature_value_{:03}_cosine_seed_{:04}", lr, seed));
        }
    }
    // What the runs of one learning rate share goes first, then what all of them share.
    EXPECT_EQ(text::cut_apart(names, 26)[0], "temperature_value_001…0001");
    EXPECT_EQ(text::cut_apart(names, 14)[0], "…001_cosi…0001");
    for (std::size_t columns = 1; columns <= 40; ++columns) {
        SCOPED_TRACE(columns);
        const std::vector<std::string> shown = text::cut_apart(names, columns);
        if (columns >= 10) {
            EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), names.size());
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_LE(text::display_width(shown[i]), columns) << shown[i];
            const bool whole = shown[i] == names[i];
            EXPECT_EQ(whole, shown[i].find(text::kEllipsis) == std::string::npos) << shown[i];
        }
    }
}

// Names alike in two fields, each pair of them alike in one: cutting one pair apart must not
// make it read like the other pair, at any width. Each reads as its own name alone from 21
// columns ("…0.attention.head_00…"), and shows both its fields whole from 23, where that fits
// ("…000.attention.head_00…"); in 20 it shows both and reads apart ("…000.attention.h…00…").
TEST(TextCut, NamesAlikeInTwoFieldsShowBoth) {
    std::vector<std::string> names;
    for (int layer = 0; layer <= 1; ++layer) {
        for (int head = 0; head <= 1; ++head) names.push_back(layer_head_name(layer, head));
    }
    for (std::size_t columns = 20; columns <= 60; ++columns) {
        SCOPED_TRACE(columns);
        const std::vector<std::string> shown = text::cut_apart(names, columns);
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_LE(text::display_width(shown[i]), columns) << shown[i];
            if (columns >= 21) {
                for (std::size_t j = 0; j < names.size(); ++j) {
                    EXPECT_EQ(test_support::reads_as(shown[i], names[j]), i == j) << shown[i] << " / " << names[j];
                }
            }
            if (columns == 20 || columns >= 23) {
                EXPECT_TRUE(shows_word(shown[i], fmt::format("{:03}", i / 2))) << shown[i];
                EXPECT_TRUE(shows_word(shown[i], fmt::format("{:02}", i % 2))) << shown[i];
            }
        }
    }
}

// Cuts fall between clusters: a word that starts inside a cluster (a break and the mark on
// it) is kept from the cluster's start or not at all; a text that holds "…" itself is read as
// the text it is, not as another text cut.
TEST(TextCut, CutsApartKeepClustersAndReadTextsAsTheyAre) {
    struct Case {
        const char* name;
        std::vector<CutLabel> labels;
        std::size_t columns;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"a mark on a word break", {{"loss/\u0301a"}, {"loss/\u0301b"}}, 3, {"l…a", "l…b"}},
        {"a break with a mark on it is no word break", {{"run/\u0301seed1"}, {"run/\u0301seed2"}}, 8,
         {"run/\u0301se…1", "run/\u0301se…2"}},
        {"a part starting inside a cluster", {{"exp/\u0301run-1", 4}, {"exp/\u0301run-2", 4}}, 7,
         {"…/\u0301run-1", "…/\u0301run-2"}},
        {"a whole text ending in …", {{"ab…"}, {"abcdef"}}, 3, {"ab…", "…c…"}},
        {"a whole text that reads like another's cut", {{"abcdef"}, {"a…f"}, {"ab…"}}, 3, {"…c…", "a…f", "ab…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::cut_apart(c.labels, c.columns), c.shown);
    }
}

// Lists of many names: one name held by every row but one, and thousands alike but for two
// fields in their middles.
TEST(TextCut, LargeListsAreCutApart) {
    const std::string held = layer_head_name(0, 0);
    std::vector<std::string> repeated(20000, held);
    repeated[12345] = layer_head_name(0, 1);
    const std::vector<std::string> shown = text::cut_apart(repeated, 40);
    for (std::size_t i = 0; i < repeated.size(); ++i) {
        ASSERT_EQ(shown[i],
                  i == 12345 ? "model.encoder.lay…01.dropout_probability" : "model.encoder.lay…00.dropout_probability")
            << i;
    }

    std::vector<std::string> layers;
    for (int layer = 0; layer < 200; ++layer) {
        for (int head = 0; head < 100; ++head) layers.push_back(layer_head_name(layer, head));
    }
    const std::vector<std::string> apart = text::cut_apart(layers, 40);
    EXPECT_EQ(std::set<std::string>(apart.begin(), apart.end()).size(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        ASSERT_LE(text::display_width(apart[i]), 40u) << apart[i];
        ASSERT_TRUE(shows_word(apart[i], fmt::format("{:03}", i / 100))) << apart[i];
        ASSERT_TRUE(shows_word(apart[i], fmt::format("{:02}", i % 100))) << apart[i];
    }
}

}  // namespace

namespace {

// A counter in wide digits.
std::string wide_counter(std::size_t i) {
    static constexpr std::string_view kDigits[] = {"零", "一", "二", "三", "四", "五", "六", "七"};
    std::string out;
    do {
        out.insert(0, kDigits[i % 8]);
        i /= 8;
    } while (i > 0);
    return out;
}

// A counter in letters.
std::string letter_counter(std::size_t i) {
    std::string out;
    do {
        out.insert(out.begin(), static_cast<char>('a' + i % 26));
        i /= 26;
    } while (i > 0);
    return out;
}

// Names that share a start and an end and differ in a part of their own between them.
struct OwnPartList {
    const char* name;
    std::string start, end;
    std::string (*own)(std::size_t);
};

std::string decimal(std::size_t i) { return std::to_string(i); }
std::string seed(std::size_t i) { return fmt::format("{:04}", i); }

const std::vector<OwnPartList>& own_part_lists() {
    static const std::vector<OwnPartList> lists = {
        {"a counter between words", "temperature_value_", "_cosine_warmup_linear", decimal},
        {"a counter between dots", "model.encoder.layers.", ".attention.head_07.dropout_probability", decimal},
        {"a counter padded by letters", std::string(40, 'a'), std::string(40, 'b'), decimal},
        {"a counter glued between words", "modelencoderlayersattention", "headdropoutprobabilitysuffix", decimal},
        {"a seed in a sweep's name", "contrastive_temperature_sweep_run_seed_", "", seed},
        {"wide own parts", "实验名称", "组的最终结果", wide_counter},
        {"words of their own", "run/", "/final_validation_loss", letter_counter},
    };
    return lists;
}

// Whatever the count of names, each reads apart once its own part fits between two "…".
void expect_apart(const OwnPartList& list, std::size_t count, std::size_t columns) {
    SCOPED_TRACE(fmt::format("{}: {} names in {} columns", list.name, count, columns));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back(list.start + list.own(i) + list.end);
    const std::vector<std::string> shown = text::cut_apart(names, columns);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_LE(text::display_width(shown[i]), columns) << shown[i];
        ASSERT_TRUE(is_cut_between_clusters(names[i], shown[i])) << names[i] << " as " << shown[i];
    }
}

}  // namespace

TEST(TextCut, LongListsReadApartWhereEveryOwnPartFits) {
    for (const OwnPartList& list : own_part_lists()) {
        for (std::size_t count : {170, 1000}) {
            std::size_t widest = 0;
            for (std::size_t i = 0; i < count; ++i) widest = std::max(widest, text::display_width(list.own(i)));
            for (std::size_t columns : {widest + 2, widest + 3, widest + 8, std::size_t{30}, std::size_t{40}}) {
                if (columns >= widest + 2) {
                expect_apart(list, count, columns);
            }
            }
        }
    }
    // The lists the cut once left reading alike by the hundred.
    expect_apart(own_part_lists()[3], 20000, 30);
    expect_apart(own_part_lists()[2], 20000, 30);
    expect_apart(own_part_lists()[2], 20000, 40);
}

// Where two names part in a cluster (a letter and a mark on it, a wide letter), every cut of
// each keeps that cluster whole, at every width, and the two read apart wherever the cluster
// fits between two "…".
TEST(TextCut, NamesPartingInsideAClusterAreCutBetweenClusters) {
    struct Case {
        std::vector<std::string> names;
        std::size_t apart_from;  // the columns from which they read apart
    };
    const std::vector<Case> cases = {
        {{"ab.e\u0301z", "ab.enz"}, 3},
        {{"loss/\u0301a", "loss/\u0301b"}, 3},
        {{"run_e\u0301\u0301", "run_e\u0301"}, 3},
        {{"x\u4e2d\u0301tail", "x\u4e2dtail"}, 4},
        {{"seed_e\u0301", "seed_e"}, 3},
    };
    for (const Case& c : cases) {
        for (std::size_t columns = 1; columns <= 12; ++columns) {
            SCOPED_TRACE(fmt::format("{} / {} in {}", c.names[0], c.names[1], columns));
            const std::vector<std::string> shown = text::cut_apart(c.names, columns);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                EXPECT_LE(text::display_width(shown[i]), columns);
                EXPECT_TRUE(is_cut_between_clusters(c.names[i], shown[i])) << shown[i];
            }
            if (columns >= c.apart_from) {
                EXPECT_NE(shown[0], shown[1]);
            }
        }
    }
}

// In a few columns most names have one or two readings left: a name takes one that another
// could do without (a name that reads like others goes back to its plain cut once they moved
// on), so that every name reads apart where the readings go round.
TEST(TextCut, NamesWithFewReadingsLeftStillReadApart) {
    struct Case {
        std::vector<std::string> names;
        std::size_t columns;
    };
    const std::vector<Case> cases = {
        {{"1__", "b中", "b_011_", "1_0"}, 2},
        {{"11by___", "中.l中", "中10中0", "1ya10"}, 2},
        {{"layer.0", "_lll1", "_111l", "r中bb.", "l.l", "中.0", "lrya0ee", "中eb", "yr"}, 2},
        {{"10_中", "1.00b00", "中_中", ".a_b", "中中0b中中", "中0bb0中", ".中中0a0.", "11010中a", "11_中b"}, 3},
        // The last resort's readings of two columns: "…p" is the one left for "warmup".
        {{"v0_2warmup", "warmup習習", "warmup"}, 2},
        // A name left without a cut asks a second holder to move.
        {{"習習", "1習é0", "学é0", "1v01v0", "1v0習é0", "v0_é0v0", "1習v0v0", "v0習", "学v0", "v0習0", "習_v0v0",
          "習_é0é0", "習é0v0"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} names in {}", c.names.size(), c.columns));
        const std::vector<std::string> shown = text::cut_apart(c.names, c.columns);
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), c.names.size()) << fmt::format("{}", fmt::join(shown, " "));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_LE(text::display_width(shown[i]), c.columns);
            EXPECT_TRUE(is_cut_between_clusters(c.names[i], shown[i])) << shown[i];
        }
    }
}
