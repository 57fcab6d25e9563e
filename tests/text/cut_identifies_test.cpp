// The cut of a list identifies: read with each "…" as any text, every label reads as its own
// text and as no other of its list, wherever a cut of it that does fits its room (the measure
// of tests/support/cut_oracle.h). Held over generated lists of the shapes users' lists take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/cut_oracle.h"
#include "text/cut.h"
#include "text/width.h"

namespace {

using test_support::narrowest_identifying_width;
using test_support::reads_as;

// One list to cut: its labels' texts and where their parts start.
struct List {
    std::vector<std::string> texts;
    std::vector<std::size_t> keep_from;  // per text; 0 for a plain name
};

// Words and pieces users' names are made of, wide and combining ones among them.
const std::vector<std::string>& words() {
    static const std::vector<std::string> w = {
        "misty", "river", "dazzling", "dawn", "run", "seed", "lr", "warmup", "cosine", "linear", "constant",
        "resnet50", "imagenet", "final", "x", "学習", "習", "实验", "e\u0301", "\u00e9", "v0", "temperature"};
    return w;
}
const std::vector<std::string>& breaks() {
    static const std::vector<std::string> b = {"-", "_", ".", "/", ""};
    return b;
}

template <class T>
const T& pick(std::mt19937& rng, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

std::size_t roll(std::mt19937& rng, std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
}

std::string phrase(std::mt19937& rng, std::size_t count) {
    std::string out;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) out += pick(rng, breaks());
        out += pick(rng, words());
    }
    return out;
}

// Counters of varying length at the end and in the middle: x-7, x-17, x-170.
List counters(std::mt19937& rng) {
    const std::string start = phrase(rng, roll(rng, 1, 3)) + pick(rng, breaks());
    const std::string end = roll(rng, 0, 1) == 0 ? "" : pick(rng, breaks()) + phrase(rng, roll(rng, 1, 2));
    List list;
    const std::size_t count = roll(rng, 2, 14);
    for (std::size_t k = 0; k < count; ++k) {
        static const std::vector<std::string> counts = {"7", "17", "170", "1", "11", "71", "0007", "70"};
        list.texts.push_back(start + pick(rng, counts) + end);
    }
    list.keep_from.assign(list.texts.size(), 0);
    return list;
}

// A sweep: names alike but for a word, with seeds at the end, some run twice.
List sweep(std::mt19937& rng) {
    const std::string start = phrase(rng, roll(rng, 1, 3)) + "_";
    const std::string middle = "_" + phrase(rng, roll(rng, 1, 3)) + "_seed_";
    List list;
    const std::size_t kinds = roll(rng, 2, 4), seeds = roll(rng, 1, 4);
    for (std::size_t k = 0; k < kinds; ++k) {
        const std::string word = pick(rng, words());
        for (std::size_t s = 1; s <= seeds; ++s) {
            list.texts.push_back(fmt::format("{}{}{}{:04}", start, word, middle, s));
            if (roll(rng, 0, 5) == 0) list.texts.push_back(list.texts.back());  // a rerun
        }
    }
    list.keep_from.assign(list.texts.size(), 0);
    return list;
}

// Runs of one name in experiments alike but for a word, with the experiment's path in front as
// a part that goes first.
List labels_of_parts(std::mt19937& rng) {
    const std::string root = phrase(rng, 1) + "/";
    const std::string exp_start = phrase(rng, roll(rng, 1, 2)) + "_";
    const std::string exp_end = "_" + phrase(rng, roll(rng, 1, 3)) + "/seeds/";
    const std::string run = phrase(rng, roll(rng, 1, 3)) + "_seed_";
    List list;
    const std::size_t experiments = roll(rng, 2, 3), seeds = roll(rng, 1, 3);
    for (std::size_t e = 0; e < experiments; ++e) {
        const std::string path = root + exp_start + pick(rng, words()) + exp_end;
        for (std::size_t s = 1; s <= seeds; ++s) {
            list.texts.push_back(fmt::format("{}{}{:04}", path, run, s));
            list.keep_from.push_back(path.size());
        }
    }
    return list;
}

// Short names of a few pieces, wide and combining ones among them: the hardest to tell apart.
List few_pieces(std::mt19937& rng) {
    List list;
    const std::size_t count = roll(rng, 2, 12);
    for (std::size_t k = 0; k < count; ++k) list.texts.push_back(phrase(rng, roll(rng, 1, 3)) + std::to_string(roll(rng, 0, 20)));
    list.keep_from.assign(list.texts.size(), 0);
    return list;
}

// At each room: every label fits its room, a text that fits is whole and one that does not is
// cut; every reading reads as its own text; where a cut of a text that identifies it fits, its
// reading identifies it.
void expect_identifies(const List& list) {
    std::vector<text::CutLabel> labels;
    std::size_t widest = 0;
    for (std::size_t i = 0; i < list.texts.size(); ++i) {
        labels.push_back({list.texts[i], list.keep_from[i]});
        widest = std::max(widest, text::display_width(list.texts[i]));
    }
    std::vector<std::size_t> narrowest;
    for (std::size_t i = 0; i < list.texts.size(); ++i) narrowest.push_back(narrowest_identifying_width(list.texts, i));
    for (std::size_t columns = 1; columns <= widest + 1; ++columns) {
        const std::vector<std::string> shown = text::cut_apart(labels, columns);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(fmt::format("{} in {} columns as {}", list.texts[i], columns, shown[i]));
            ASSERT_LE(text::display_width(shown[i]), columns);
            const bool fits = text::display_width(list.texts[i]) <= columns;
            ASSERT_EQ(shown[i] == list.texts[i], fits);
            ASSERT_TRUE(reads_as(shown[i], list.texts[i]));
            if (narrowest[i] > columns) continue;
            for (std::size_t j = 0; j < shown.size(); ++j) {
                if (j == i) continue;
                ASSERT_FALSE(reads_as(shown[i], list.texts[j])) << "reads as " << list.texts[j];
            }
        }
    }
}

TEST(TextCutIdentifies, EveryLabelReadsAsItsOwnTextWhereACutThatDoesFits) {
    using Maker = List (*)(std::mt19937&);
    const std::vector<std::pair<const char*, Maker>> makers = {
        {"counters", counters}, {"sweeps", sweep}, {"labels of parts", labels_of_parts}, {"few pieces", few_pieces}};
    for (const auto& [name, make] : makers) {
        for (unsigned seed = 1; seed <= 60; ++seed) {
            std::mt19937 rng(seed);
            const List list = make(rng);
            SCOPED_TRACE(fmt::format("{}, seed {}", name, seed));
            expect_identifies(list);
            if (HasFatalFailure()) return;
        }
    }
}

// Runs of one name in experiments alike but for a word, each label with its experiment's whole
// path in front: no start, end or part of a run's label is its own, yet the word and the seed
// together are ("…linear…co…0001"). From the room that holds them with the start of the run's
// name, every label reads as its own run and no other.
TEST(TextCutIdentifies, RunsOfSweepsAlikeButForAWordReadAsTheWordAndTheirSeed) {
    std::vector<std::string> texts;
    std::vector<text::CutLabel> labels;
    for (const char* word : {"linear", "constant", "cosine"}) {
        const std::string path =
            fmt::format("pretraining/pretraining_resnet50_imagenet_{}_schedule_temperature_sweep_long_run/seeds/", word);
        for (int seed = 1; seed <= 3; ++seed) texts.push_back(path + fmt::format("contrastive_temperature_sweep_run_seed_{:04}", seed));
    }
    for (const std::string& t : texts) labels.push_back({t, t.rfind('/') + 1});
    for (std::size_t columns = 15; columns <= text::display_width(texts.front()); ++columns) {
        const std::vector<std::string> shown = text::cut_apart(labels, columns);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(fmt::format("{} in {} columns as {}", texts[i], columns, shown[i]));
            ASSERT_TRUE(reads_as(shown[i], texts[i]));
            for (std::size_t j = 0; j < texts.size(); ++j) {
                if (j != i) {
                    ASSERT_FALSE(reads_as(shown[i], texts[j])) << "reads as " << texts[j];
                }
            }
        }
    }
}

// A list long enough in bytes (some 37,000) that the cut first takes what its sorted texts show,
// and only then looks for parts of their own: a thousand runs with counters in the middle beside
// three hundred with counters of their own length. Every short-named run is measured, and every
// 13th of the others.
TEST(TextCutIdentifies, ALongListIdentifiesToo) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 1000; ++i) texts.push_back(fmt::format("misty-river-{}_final_eval_loss", i));
    for (std::size_t i = 0; i < 300; ++i) texts.push_back(fmt::format("dazzling-dawn-{}-lr", i * 7));
    std::vector<text::CutLabel> labels;
    for (const std::string& t : texts) labels.push_back({t});
    for (std::size_t columns : {5, 6, 16}) {
        const std::vector<std::string> shown = text::cut_apart(labels, columns);
        for (std::size_t i = 0; i < texts.size(); i += i < 1000 ? 13 : 1) {
            SCOPED_TRACE(fmt::format("{} in {} columns as {}", texts[i], columns, shown[i]));
            ASSERT_TRUE(reads_as(shown[i], texts[i]));
            bool alone = true;
            for (std::size_t j = 0; j < texts.size() && alone; ++j) alone = j == i || !reads_as(shown[i], texts[j]);
            if (!alone) {
                EXPECT_GT(narrowest_identifying_width(texts, i), columns);
            }
        }
    }
}

}  // namespace

namespace {

// Labels that no start, end or part of their own tells apart in the room, and that read as each
// other when cut so ("…/実験.注…" for two runs), while a start, a piece or two where they part
// and an end do together ("distill/seed…170…", "…二…/linear…"): each reads as its own text only.
TEST(TextCutIdentifies, LabelsToldApartOnlyByPiecesTogetherReadAsNoOther) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::size_t columns;
    };
    const std::string seeds = "seed-batch-vit-temperature-cosine-résumé-";
    const std::string scheduler = "distill/resnet-resnet-注意-resnet_alpha_lr_head_final_trial_temperature_scheduler/";
    const std::string sweep = "seed-détection-linear-checkpoint-checkpoint-resnet-attention-7/基準.scheduler.pretrain.resnet.warmup.linear-";
    const std::string pretrain = "scheduler_attention_検証_détection_head_注意_café/pretrain-基準-attention-pretrain_";
    const std::string cosine = "a/pretrain_attention_linear_cosine_";
    const std::string heads = "_seed-基準-resnet-vit-trial-sweep/seeds/temperature_baseline_head_attention_検証_";
    const std::vector<Case> cases = {
        {"counters alike under two paths",
         {"distill/" + seeds + "17-distill.head.temperature.注意", "distill/" + seeds + "170-distill.head.temperature.注意",
          scheduler + seeds + "170-distill.head.temperature.注意", scheduler + seeds + "17-distill.head.temperature.注意",
          "resnet-resnet-注意-resnet_alpha_lr_head_final_trial_temperature_scheduler/10S8NG69"},
         39},
        {"a counter and a level of the path",
         {sweep + "003-résumé.batch.trial.vit/baseline/実験.注意.rollout.dropout_0001",
          sweep + "004-résumé.batch.trial.vit/実験.注意.rollout.dropout_0001",
          sweep + "004-résumé.batch.trial.vit/baseline/実験.注意.rollout.dropout_0001"},
         10},
        {"a word and a level of the path",
         {pretrain + "一_scheduler_contrastive_seed_encoder_sweep/linear/scheduler_baseline_baseline_dropout_一",
          pretrain + "二_scheduler_contrastive_seed_encoder_sweep/scheduler_baseline_baseline_dropout_一",
          pretrain + "二_scheduler_contrastive_seed_encoder_sweep/linear/scheduler_baseline_baseline_dropout_一"},
         26},
        {"counters at both ends, alike but for their digits",
         {"a/W3BSP4GS", cosine + "17" + heads + "1", cosine + "17" + heads + "71", cosine + "7" + heads + "71",
          cosine + "7" + heads + "1", "seed_resnet_resnet_vit_linear/JFH33E5T"},
         25},
    };
    for (const Case& c : cases) {
        std::vector<text::CutLabel> labels;
        for (const std::string& t : c.texts) labels.push_back({t, t.rfind('/')});
        const std::vector<std::string> shown = text::cut_apart(labels, c.columns);
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            SCOPED_TRACE(fmt::format("{}: {} in {} columns as {}", c.name, c.texts[i], c.columns, shown[i]));
            EXPECT_LE(text::display_width(shown[i]), c.columns);
            EXPECT_TRUE(reads_as(shown[i], c.texts[i]));
            for (std::size_t j = 0; j < c.texts.size(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(reads_as(shown[i], c.texts[j])) << "reads as " << c.texts[j];
                }
            }
        }
    }
}

}  // namespace
