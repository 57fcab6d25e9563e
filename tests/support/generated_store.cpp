#include "support/generated_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string_view>

#include "support/npy.h"
#include "text/width.h"

namespace test_support {

namespace {

// splitmix64: the same numbers from a seed on every platform and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1 (0 for n = 0).
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    // lo .. hi, both included.
    std::size_t between(std::size_t lo, std::size_t hi) { return lo + below(hi - lo + 1); }
    bool percent(unsigned p) { return below(100) < p; }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

private:
    std::uint64_t state_;
};

const std::vector<std::string> kWords = {
    "temperature", "contrastive", "warmup", "cosine", "linear", "encoder", "dropout", "sweep",
    "baseline", "ablation", "trial", "checkpoint", "scheduler", "attention", "horizon", "rollout",
    "distill", "finetune", "pretrain", "resnet", "vit", "lr", "batch", "seed", "final", "head"};
const std::vector<std::string> kCjkWords = {"実験", "学習率", "温度", "検証", "基準", "蒸留", "注意"};
// Combining marks and precomposed letters: names alike but for a mark.
const std::vector<std::string> kMarkWords = {"de\u0301tection", "d\u00e9tection", "re\u0301sume\u0301",
                                             "na\u0308ive",      "zu\u0308rich",   "cafe\u0301"};
const std::vector<std::string> kGreek = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta",
                                         "iota",  "kappa", "lambda", "mu",   "nu",      "xi",   "omicron", "pi"};
const std::vector<std::string> kCjkCounters = {"一", "二", "三", "四", "五", "六", "七", "八",
                                               "九", "十", "百", "千", "万", "億", "兆", "京"};
const std::vector<std::string> kMarkCounters = {"e",      "e\u0301", "e\u0300", "e\u0302", "e\u0308", "e\u0303",
                                                "e\u0304", "e\u0306", "e\u0307", "e\u030a", "e\u030b", "e\u030c",
                                                "e\u0323", "e\u0327", "e\u0328", "e\u0331"};
const std::vector<std::string> kShortNames = {"a", "b", "x", "ab", "a1", "中", "é", "e\u0301", "ß", "z9", "q", "cls"};

const std::vector<std::string> kMetrics = {
    "validation/contrastive_loss_temperature_head_a_cosine_final",
    "validation/contrastive_loss_temperature_head_b_cosine_final",
    "validation/accuracy_top1_exponential_moving_avg",
    "validation/accuracy_top5_exponential_moving_avg",
    "train/loss",
    "acc",
    "評価/精度_最終",
    "validation/cross_entropy_loss_per_token"};
const std::vector<std::string> kParams = {
    "model.encoder.layers.000.attention.head_00.dropout_probability",
    "model.encoder.layers.000.attention.head_01.dropout_probability",
    "model.encoder.layers.001.attention.head_00.dropout_probability",
    "optimizer.adamw.beta2",
    "data.augmentation.random_resized_crop_scale_min"};
const std::vector<std::string> kTables = {"confusion_matrix_validation_top1", "confusion_matrix_validation_top5",
                                          "attention_weights"};
const std::vector<std::string> kFrameworks = {"pytorch-2.3.1+cu121-linux-x86_64", "pytorch-2.3.1+cu118-linux-x86_64",
                                              "jax-0.4.30+cuda12-linux-x86_64", "jax-0.4.30+cuda11-linux-x86_64"};
const std::vector<std::string> kRelations = {"derived_from", "fine_tuned", "branched", "distilled_into"};

constexpr std::string_view kBase32 = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

std::string base32(Rng& rng, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += kBase32[rng.below(kBase32.size())];
    return out;
}

// Sized: names of one width near the rooms a narrow tree leaves its rows (which a mark beside a
// sibling must not cut), ASCII, alike but for their ends.
enum class Shape { Start, Middle, End, Short, Free, Sized };
constexpr std::size_t kShapes = 6;

// Words joined into one stem: a few, or many for a long name.
std::string stem(Rng& rng, bool long_name) {
    const std::size_t count = long_name ? rng.between(4, 7) : rng.between(1, 2);
    static const std::array<const char*, 3> kSeparators = {"_", "-", "."};
    const std::string separator = kSeparators[rng.below(kSeparators.size())];
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += separator;
        const unsigned kind = static_cast<unsigned>(rng.below(10));
        out += kind == 0 ? rng.pick(kCjkWords) : kind == 1 ? rng.pick(kMarkWords) : rng.pick(kWords);
    }
    return out;
}

// The parts that tell `count` names apart: numbers padded alike, words, CJK or marks.
std::vector<std::string> counters(Rng& rng, std::size_t count) {
    std::vector<std::string> out;
    // Counters of varying length, each the start or the end of another's digits.
    static const std::array<const char*, 10> kNested = {"7", "17", "170", "1", "71", "117", "11", "1700", "707", "77"};
    const unsigned kind = static_cast<unsigned>(rng.below(7));
    const std::size_t offset = rng.below(5), step = rng.between(1, 11);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = offset + i * step;
        switch (kind) {
            case 0: out.push_back(fmt::format("{:04}", n)); break;
            case 1: out.push_back(fmt::format("{:03}", n)); break;
            case 2: out.push_back(fmt::format("v{}", n)); break;
            case 3: out.push_back(kGreek[i % kGreek.size()] + (i < kGreek.size() ? "" : std::to_string(i))); break;
            case 4: out.push_back(kCjkCounters[i % kCjkCounters.size()] + (i < kCjkCounters.size() ? "" : std::to_string(i))); break;
            case 5: out.push_back(kNested[(offset + i) % kNested.size()] + (i < kNested.size() ? "" : std::to_string(i))); break;
            default: out.push_back(kMarkCounters[i % kMarkCounters.size()] + (i < kMarkCounters.size() ? "" : std::to_string(i))); break;
        }
    }
    return out;
}

// `count` different names alike in the way `shape` says.
std::vector<std::string> alike_names(Rng& rng, std::size_t count, Shape shape, bool long_name) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    const std::string separator = rng.percent(50) ? "_" : "-";
    const std::string a = stem(rng, long_name), b = stem(rng, long_name);
    const std::vector<std::string> parts = counters(rng, count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        switch (shape) {
            case Shape::Start: name = a + separator + parts[i]; break;
            case Shape::End: name = parts[i] + separator + a; break;
            case Shape::Middle: name = a + separator + parts[i] + separator + b; break;
            case Shape::Short: name = i < kShortNames.size() ? kShortNames[(i + rng.below(3)) % kShortNames.size()] : parts[i]; break;
            case Shape::Free: name = stem(rng, long_name && rng.percent(50)); break;
            case Shape::Sized: {
                static const std::array<std::size_t, 14> kWidths = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 27, 29, 51};
                const std::size_t width = kWidths[(a.size() + count) % kWidths.size()];
                const std::string end = "_" + std::to_string(i + 1);
                for (std::size_t w = a.size(); name.size() + end.size() < width; ++w) {
                    name += (name.empty() ? "" : "_") + kWords[w % kWords.size()];
                }
                name = name.substr(0, width > end.size() ? width - end.size() : 1) + end;
                break;
            }
        }
        while (!seen.insert(name).second) name += separator + parts[i];
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> alike_names(Rng& rng, std::size_t count) {
    const Shape shape = static_cast<Shape>(rng.below(kShapes));
    return alike_names(rng, count, shape, rng.percent(60));
}

struct Experiment {
    std::string id;
    std::string name;
    std::string path;
    std::optional<std::size_t> parent;
    bool leaf = true;
};

struct GeneratedRun {
    std::string id;
    std::size_t experiment = 0;
    std::optional<std::string> name;  // empty for some nameless runs
    bool named() const { return name && !name->empty(); }
};

class Builder {
public:
    explicit Builder(std::uint64_t seed) : rng_(seed), out_{seed, {}, {}} {}

    GeneratedStore build(const TempStore& store) {
        experiments();
        runs();
        models();
        todos();
        lineage();
        choose_marks();
        store.exec("BEGIN;" + sql_ + "COMMIT;");
        for (const auto& [path, bytes] : files_) store.write_file(path, bytes);
        return out_;
    }

private:
    std::size_t add_experiment(std::string name, std::optional<std::size_t> parent) {
        const std::size_t index = exps_.size();
        // Paths are unique: a root named as another root takes a counter.
        const auto path_of = [&](const std::string& n) { return parent ? exps_[*parent].path + "/" + n : n; };
        const auto taken = [&](const std::string& p) {
            return std::any_of(exps_.begin(), exps_.end(), [&](const Experiment& e) { return e.path == p; });
        };
        while (taken(path_of(name))) name += "_" + std::to_string(index);
        const std::string path = path_of(name);
        if (parent) exps_[*parent].leaf = false;
        exps_.push_back({fmt::format("e{:02}-{}", index, base32(rng_, 6)), name, path, parent});
        sql_ += fmt::format(
            "INSERT INTO experiments (id, path, name, parent_id, created_at, status) VALUES ({}, {}, {}, {}, {}, "
            "'active');",
            sql_text(exps_.back().id), sql_text(path), sql_text(name),
            parent ? sql_text(exps_[*parent].id) : std::string("NULL"),
            sql_text(fmt::format("2024-01-01T00:00:{:02}Z", index % 60)));
        return index;
    }

    // Roots, some of them parents of children named alike (two parents of one level may give
    // their children the same names), down to three levels.
    void experiments() {
        // Most stores hold a sweep: a parent of two leaves named alike in their middles, long,
        // whose runs are named alike but for their ends, the same names in both.
        if (rng_.percent(70)) {
            const std::size_t parent = add_experiment(alike_names(rng_, 1).front(), std::nullopt);
            for (const std::string& leaf : alike_names(rng_, 2, Shape::Middle, true)) {
                sweep_leaves_.push_back(add_experiment(leaf, parent));
            }
        }
        // Many hold a sweep two levels deep: a root, children long and alike but for a word in
        // their middles, and under each a leaf of one name, whose runs are named alike and the
        // same in each; now and then a child holds runs of those names too.
        if (rng_.percent(55)) {
            const std::size_t root = add_experiment(alike_names(rng_, 1).front(), std::nullopt);
            const std::string leaf = rng_.percent(50) ? std::string("seeds") : rng_.pick(kWords);
            for (const std::string& child : alike_names(rng_, rng_.between(2, 3), Shape::Middle, true)) {
                const std::size_t c = add_experiment(child, root);
                deep_leaves_.push_back(add_experiment(leaf, c));
                if (!deep_own_ && rng_.percent(40)) deep_own_ = c;
            }
        }
        const std::vector<std::string> roots = alike_names(rng_, rng_.between(2, 4));
        std::vector<std::string> last_children;
        for (const std::string& root : roots) {
            const std::size_t r = add_experiment(root, std::nullopt);
            if (exps_.size() > 14 || rng_.percent(35)) continue;
            const std::size_t n = rng_.between(2, 4);
            std::vector<std::string> children =
                !last_children.empty() && rng_.percent(50) ? last_children : alike_names(rng_, n);
            // Now and then names of wide characters, alike but for their first: each takes
            // more columns than it holds scalar values.
            if (rng_.percent(30)) {
                const std::string end = "-" + rng_.pick(kWords) + "_" + rng_.pick(kCjkWords) + rng_.pick(kCjkWords);
                for (std::size_t i = 0; i < children.size(); ++i) children[i] = kCjkCounters[(i + 1) % kCjkCounters.size()] + end;
            }
            last_children = children;
            std::vector<std::string> last_grandchildren;
            for (const std::string& child : children) {
                const std::size_t c = add_experiment(child, r);
                if (exps_.size() > 14 || !rng_.percent(30)) continue;
                const std::vector<std::string> grandchildren = !last_grandchildren.empty() && rng_.percent(60)
                                                                   ? last_grandchildren
                                                                   : alike_names(rng_, rng_.between(2, 3));
                last_grandchildren = grandchildren;
                for (const std::string& g : grandchildren) add_experiment(g, c);
            }
        }
    }

    std::string run_id(const std::optional<std::string>& nameless_prefix) {
        if (nameless_prefix && rng_.percent(15)) return fmt::format("r{}", base32(rng_, rng_.between(2, 6)));
        if (nameless_prefix) return *nameless_prefix + base32(rng_, 18);
        return "01" + base32(rng_, 24);
    }

    std::string started_at() {
        // Distinct times: a day each, with a random hour.
        ++day_;
        return fmt::format("2024-{:02}-{:02}T{:02}:{:02}:00Z", 1 + day_ / 28 % 12, 1 + day_ % 28, rng_.below(24),
                           rng_.below(60));
    }

    // A run's config: "lr" and "seed", and the long keys `varying` picks (several under one
    // parent, alike but for a word), each with a value of its own run.
    std::string config(std::size_t seed, const std::vector<std::size_t>& varying) {
        struct Group {
            const char* parent;  // "" for a key at the top
            const char* child;
            std::vector<const char*> keys;
        };
        static const std::array<Group, 4> kGroups = {{
            {"optimizer", "scheduler", {"warmup_steps_stage_1_linear_decay_value", "warmup_steps_stage_2_linear_decay_value"}},
            {"model", "encoder", {"layers_000_attention_head_00_dropout_probability",
                                  "layers_000_attention_head_01_dropout_probability"}},
            {"data", "augmentation", {"random_resized_crop_scale_minimum_fraction",
                                      "random_erasing_probability_of_each_training_sample"}},
            {"", "", {"optimizer_adamw_decoupled_weight_decay_coefficient_for_bias_terms"}}}};
        std::string out = fmt::format(R"({{"lr": {}, "seed": {})", rng_.percent(50) ? "0.1" : "0.01", seed);
        // A long value under a long key: it stands under its key, or wraps, in a narrow tab.
        if (rng_.percent(35)) {
            out += fmt::format(R"(, "learning_rate_schedule_kind": "cosine_with_hard_restarts_and_linear_warmup{}")",
                               rng_.percent(50) ? "" : "_and_decay");
        }
        std::size_t index = 0;
        for (const Group& group : kGroups) {
            std::string values;
            for (const char* key : group.keys) {
                if (std::find(varying.begin(), varying.end(), index++) == varying.end()) continue;
                values += fmt::format(R"({}"{}": {})", values.empty() ? "" : ", ", key, 100 * (1 + rng_.below(3)));
            }
            if (values.empty()) continue;
            out += *group.parent == '\0' ? ", " + values
                                         : fmt::format(R"(, "{}": {{"{}": {{{}}}}})", group.parent, group.child, values);
        }
        return out + "}";
    }

    // A leaf's matrix tables: each name with its shape, the same in every run of the leaf.
    struct TableShape {
        std::string name;
        std::size_t rows = 0, cols = 0;
    };

    void add_run_rows(const GeneratedRun& run, const std::vector<std::string>& metrics,
                      const std::vector<std::string>& params, const std::vector<std::size_t>& varying,
                      const std::vector<TableShape>& tables) {
        static const std::array<const char*, 3> kStatuses = {"completed", "running", "failed"};
        const unsigned s = rng_.percent(80) ? 0 : static_cast<unsigned>(rng_.between(1, 2));
        std::optional<std::string> notes;
        if (rng_.percent(45)) {
            const std::string word = out_.queries.empty() ? std::string("observation") : out_.queries.front();
            std::string text;
            const std::size_t lines = rng_.between(6, 40);
            for (std::size_t k = 1; k <= lines; ++k) {
                text += fmt::format("{}observation {} of {} on {}", k > 1 ? "\n" : "", k, lines, word);
            }
            notes = text;
        }
        sql_ += fmt::format(
            "INSERT INTO runs (id, experiment_id, name, config, started_at, status, hostname, notes, total_steps) "
            "VALUES ({}, {}, {}, {}, {}, {}, {}, {}, 3);",
            sql_text(run.id), sql_text(exps_[run.experiment].id), sql_text(run.name),
            sql_text(config(runs_.size(), varying)), sql_text(started_at()), sql_text(std::string(kStatuses[s])),
            rng_.percent(50) ? sql_text(std::string("gpu-node-0") + std::to_string(rng_.below(9))) : "NULL",
            sql_text(notes));
        for (const std::string& metric : metrics) {
            if (rng_.percent(10)) continue;  // a run that lacks a metric the others log
            for (int step = 1; step <= 3; ++step) {
                const double value = static_cast<double>(rng_.below(20000)) / 10000.0;
                sql_ += fmt::format("INSERT INTO scalar_metrics (run_id, step, name, value) VALUES ({}, {}, {}, {});",
                                    sql_text(run.id), step, sql_text(metric), value);
                if (&metric - metrics.data() < 2) {
                    sql_ += fmt::format("INSERT INTO curve_points (run_id, name, step, value) VALUES ({}, {}, {}, {});",
                                        sql_text(run.id), sql_text(metric), step, value);
                }
            }
        }
        for (const TableShape& table : tables) {
            if (rng_.percent(10)) continue;  // a run without the table the others have
            std::vector<double> cells;
            for (std::size_t c = 0; c < table.rows * table.cols; ++c) cells.push_back(static_cast<double>(rng_.below(1000)) / 100.0);
            const std::string path = fmt::format("artifacts/tables/{}/{}.npy", run.id, table.name);
            files_.emplace_back(path, npy_f64(table.rows, table.cols, cells));
            sql_ += fmt::format(
                "INSERT INTO artifacts (id, run_id, name, kind, rel_path, created_at) VALUES ({}, {}, {}, 'matrix', {}, "
                "'2024-05-01T00:00:00Z');",
                sql_text(fmt::format("a{}", files_.size())), sql_text(run.id), sql_text(table.name), sql_text(path));
        }
        for (const std::string& param : params) {
            sql_ += fmt::format("INSERT INTO run_params (run_id, name, value) VALUES ({}, {}, {});", sql_text(run.id),
                                sql_text(param), sql_text(fmt::format("0.{}", rng_.below(10))));
        }
    }

    // A subset of `pool`, in its order, of at least `least` members.
    std::vector<std::string> some_of(const std::vector<std::string>& pool, std::size_t least) {
        std::vector<std::string> out;
        for (const std::string& item : pool) {
            if (rng_.percent(50)) out.push_back(item);
        }
        for (std::size_t i = 0; out.size() < least && i < pool.size(); ++i) {
            if (std::find(out.begin(), out.end(), pool[i]) == out.end()) out.push_back(pool[i]);
        }
        return out;
    }

    // Each leaf's runs named alike, some nameless (one or several in an experiment, several
    // with ids alike in their first 8 bytes); a parent now and then with runs of its own;
    // one run name in several experiments.
    void runs() {
        out_.queries.push_back(rng_.pick(kWords));
        const bool one_long_leaf = rng_.percent(60);
        std::vector<std::size_t> leaves;
        for (std::size_t e = 0; e < exps_.size(); ++e) {
            if (exps_[e].leaf || rng_.percent(25) || deep_own_ == e) leaves.push_back(e);
        }
        bool several_nameless = false, one_nameless = false;
        std::vector<std::string> last_names;
        std::size_t last_leaf = 0;
        for (std::size_t k = 0; k < leaves.size(); ++k) {
            const std::size_t e = leaves[k];
            const bool is_leaf = exps_[e].leaf;
            std::size_t n = is_leaf ? rng_.between(1, 7) : rng_.between(1, 2);
            if (one_long_leaf && k == 0) n = rng_.between(12, 15);
            // Now and then the runs of a leaf are named as its sibling's before it are: long
            // names alike but for their ends, as a sweep names them, the same in two
            // experiments named alike.
            const bool sibling = k > 0 && exps_[leaves[k - 1]].parent == exps_[e].parent && exps_[e].parent;
            std::vector<std::string> names =
                !sibling && rng_.percent(30) ? alike_names(rng_, n, Shape::Start, true) : alike_names(rng_, n);
            const bool sweep = std::find(sweep_leaves_.begin(), sweep_leaves_.end(), e) != sweep_leaves_.end();
            if (sweep && e == sweep_leaves_.front()) {
                n = 4;
                names = alike_names(rng_, n, Shape::Start, true);
            }
            // The deep sweep's leaves and the child that holds runs of its own share one list.
            const bool deep = std::find(deep_leaves_.begin(), deep_leaves_.end(), e) != deep_leaves_.end() || deep_own_ == e;
            if (deep && deep_names_.empty()) deep_names_ = alike_names(rng_, 3, Shape::Start, true);
            if (deep) {
                n = deep_names_.size();
                names = deep_names_;
            }
            if (sweep && e != sweep_leaves_.front()) {
                n = last_names.size();
                names = last_names;
                named_alike_.emplace_back(last_leaf, e);
            } else if (!deep && !last_names.empty() && rng_.percent(sibling ? 50 : 20)) {
                for (std::size_t i = 0; i < n && i < last_names.size(); ++i) names[i] = last_names[i];
                named_alike_.emplace_back(last_leaf, e);
            }
            last_leaf = e;
            last_names = names;
            std::size_t nameless = rng_.percent(50) ? 0 : rng_.percent(60) ? 1 : rng_.between(2, 3);
            if (k + 1 == leaves.size() && !several_nameless && n >= 2) nameless = 2;
            if (k + 1 == leaves.size() && !one_nameless && nameless == 0) nameless = 1;
            if (deep) nameless = 0;
            nameless = std::min(nameless, n);
            const std::size_t named = n - nameless;
            // Reruns: a name two or three times in the leaf (once in every store at least).
            if (!deep && named >= 2 && (rng_.percent(35) || (!reruns_ && k + 2 >= leaves.size()))) {
                const std::size_t first = rng_.below(named - 1);
                const std::size_t copies = named >= 3 && rng_.percent(50) ? 3 : 2;
                for (std::size_t c = 1; c < copies && first + c < named; ++c) names[first + c] = names[first];
                reruns_ = true;
            }
            // Two names equal as they read: one with precomposed letters, one with combining marks.
            if (!deep && named >= 2 && !nfc_pair_ && rng_.percent(25)) {
                const std::string end = "_" + rng_.pick(kWords);
                names[named - 2] = "\u00e9l\u00e8ve" + end;
                names[named - 1] = "e\u0301le\u0300ve" + end;
                nfc_pair_ = true;
            }
            several_nameless = several_nameless || nameless >= 2;
            one_nameless = one_nameless || nameless == 1;
            const std::string prefix = "01" + base32(rng_, 6);
            const std::vector<std::string> metrics = some_of(kMetrics, 2);
            const std::vector<std::string> params = some_of(kParams, 0);
            std::vector<TableShape> tables;
            if (rng_.percent(40)) {
                for (const std::string& name : some_of(kTables, 1)) tables.push_back({name, rng_.between(2, 3), rng_.between(2, 4)});
            }
            std::vector<std::size_t> varying;
            const unsigned often = rng_.percent(40) ? 70 : 35;  // now and then several long keys a run
            for (std::size_t v = 0; v < 7; ++v) {
                if (rng_.percent(often)) varying.push_back(v);
            }
            for (std::size_t i = 0; i < n; ++i) {
                GeneratedRun run;
                run.experiment = e;
                const bool is_nameless = i >= n - nameless;
                if (!is_nameless) run.name = names[i];
                // A name left empty reads as none.
                if (is_nameless && rng_.percent(30)) run.name = std::string();
                run.id = run_id(is_nameless ? std::optional<std::string>(prefix) : std::nullopt);
                if (!deep && !is_nameless && !runs_.empty() && rng_.percent(12)) {
                    // One run name in several experiments.
                    const GeneratedRun& other = runs_[rng_.below(runs_.size())];
                    if (other.named() && other.experiment != e &&
                        std::find(names.begin(), names.end(), *other.name) == names.end()) {
                        run.name = other.name;
                    }
                }
                add_run_rows(run, metrics, params, varying, tables);
                runs_.push_back(std::move(run));
            }
        }
        // A name that stands in two experiments at least once in every store.
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            for (std::size_t j = i + 1; j < runs_.size(); ++j) {
                if (runs_[i].named() && runs_[j].named() && runs_[i].experiment != runs_[j].experiment &&
                    *runs_[i].name == *runs_[j].name) {
                    return;
                }
            }
        }
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            for (std::size_t j = i + 1; j < runs_.size(); ++j) {
                if (runs_[i].named() && runs_[j].named() && runs_[i].experiment != runs_[j].experiment) {
                    sql_ += fmt::format("UPDATE runs SET name = {} WHERE id = {};", sql_text(*runs_[i].name),
                                        sql_text(runs_[j].id));
                    runs_[j].name = runs_[i].name;
                    return;
                }
            }
        }
    }

    const GeneratedRun& some_run() { return runs_[rng_.below(runs_.size())]; }

    // Models named alike, several versions of one name, versions alike; most made from runs.
    void models() {
        const std::size_t n = rng_.between(3, 8);
        const std::vector<std::string> names = alike_names(rng_, n);
        const std::string build = fmt::format("2025.0{}.0{}-rc.1+build.2025020{}.", rng_.between(1, 9),
                                              rng_.between(1, 9), rng_.between(1, 9));
        for (std::size_t i = 0; i < n; ++i) {
            const std::string name = i > 0 && rng_.percent(30) ? models_.back().second : names[i];
            const std::string version = build + fmt::format("{:04}", i + 1);
            std::optional<std::string> run;
            if (!runs_.empty() && rng_.percent(90)) run = some_run().id;
            const std::string id = fmt::format("m{:02}-{}", i, base32(rng_, 4));
            sql_ += fmt::format(
                "INSERT INTO models (id, name, version, run_id, artifact_path, framework, created_at) VALUES "
                "({}, {}, {}, {}, {}, {}, {});",
                sql_text(id), sql_text(name), sql_text(version), sql_text(run),
                sql_text(fmt::format("artifacts/models/{}/{}/model.safetensors", name, version)),
                rng_.percent(85) ? sql_text(rng_.pick(kFrameworks)) : "NULL",
                sql_text(fmt::format("2025-02-{:02}T01:00:00Z", 1 + i)));
            models_.emplace_back(id, name);
            if (run) model_runs_.emplace_back(id, *run);
        }
    }

    // TODOs of every scope: global ones, experiments (alike ones too), runs (nameless ones
    // and runs named alike too).
    void todos() {
        const std::vector<std::string> contents = alike_names(rng_, 20);
        std::size_t k = 0;
        // Two texts longer than the widest row, alike but for their ends.
        std::string long_text = "write the paper section about the";
        while (text::display_width(long_text) < 230) long_text += " " + rng_.pick(kWords);
        const auto add = [&](const char* scope, std::optional<std::string> id) {
            const std::string content =
                k < 2 && long_todos_ ? long_text + " " + kGreek[k] : "rerun " + contents[k] + " with the longer warmup";
            sql_ += fmt::format(
                "INSERT INTO todos (id, scope_type, scope_id, content, priority, done, created_at) VALUES "
                "({}, {}, {}, {}, {}, {}, {});",
                sql_text(fmt::format("t{:02}", k)), sql_text(std::string(scope)), sql_text(id), sql_text(content),
                rng_.below(3), rng_.percent(20) ? 1 : 0, sql_text(fmt::format("2024-04-01T00:00:{:02}Z", k)));
            ++k;
        };
        long_todos_ = rng_.percent(60);
        for (std::size_t i = rng_.between(1, 2); i > 0; --i) add("global", std::nullopt);
        for (std::size_t i = rng_.between(2, 3); i > 0; --i) add("experiment", exps_[rng_.below(exps_.size())].id);
        for (const GeneratedRun& run : runs_) {
            if (!run.named() && k < 10) add("run", run.id);
        }
        for (std::size_t i = rng_.between(2, 4); i > 0 && k < 12; --i) add("run", some_run().id);
        // Runs named alike: reruns in one experiment, one name in alike experiments.
        for (std::size_t i = 0, added = 0; i < runs_.size() && added < 3; ++i) {
            for (std::size_t j = i + 1; j < runs_.size(); ++j) {
                if (!runs_[i].named() || !runs_[j].named() || *runs_[i].name != *runs_[j].name) continue;
                add("run", runs_[i].id);
                add("run", runs_[j].id);
                added += 2;
                break;
            }
        }
    }

    // Edges between runs alike (of one leaf, or named alike in two), from runs to their
    // models, and between experiments.
    void lineage() {
        std::size_t id = 0;
        const auto edge = [&](const char* parent_type, const std::string& parent, const char* child_type,
                              const std::string& child, const std::string& relation) {
            sql_ += fmt::format(
                "INSERT INTO lineage (id, parent_type, parent_id, child_type, child_id, relation, created_at) VALUES "
                "({}, {}, {}, {}, {}, {}, '2024-05-01T00:00:00Z');",
                ++id, sql_text(std::string(parent_type)), sql_text(parent), sql_text(std::string(child_type)), sql_text(child),
                sql_text(relation));
        };
        for (std::size_t i = 0; i + 1 < runs_.size(); ++i) {
            const bool alike_names = runs_[i].named() && runs_[i + 1].named() && *runs_[i].name == *runs_[i + 1].name;
            if ((runs_[i].experiment == runs_[i + 1].experiment && rng_.percent(45)) || alike_names) {
                edge("run", runs_[i].id, "run", runs_[i + 1].id, rng_.pick(kRelations));
            }
        }
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            for (std::size_t j = 0; j < runs_.size(); ++j) {
                if (i != j && runs_[i].named() && runs_[j].named() && *runs_[i].name == *runs_[j].name && rng_.percent(50)) {
                    edge("run", runs_[i].id, "run", runs_[j].id, "derived_from");
                }
            }
        }
        // In two leaves whose runs are named alike, the same edges: each run of both made from
        // the one before it, so that the lineage shows each name twice, from two experiments.
        for (const auto& [a, b] : named_alike_) {
            for (const std::size_t leaf : {a, b}) {
                const GeneratedRun* previous = nullptr;
                for (const GeneratedRun& run : runs_) {
                    if (run.experiment != leaf) continue;
                    if (previous != nullptr && previous->named() && run.named()) {
                        edge("run", previous->id, "run", run.id, "derived_from");
                    }
                    previous = &run;
                }
            }
        }
        for (const auto& [model, run] : model_runs_) {
            if (rng_.percent(60)) edge("run", run, "model", model, "registered");
        }
        for (std::size_t i = 0; i + 1 < exps_.size(); ++i) {
            if (rng_.percent(20)) edge("experiment", exps_[i].id, "experiment", exps_[i + 1].id, "forked");
        }
    }

    void choose_marks() {
        std::vector<std::string>& marks = out_.marks;
        const auto add = [&](const std::string& id) {
            if (marks.size() < 6 && std::find(marks.begin(), marks.end(), id) == marks.end()) marks.push_back(id);
        };
        // Two nameless runs of one experiment, or one.
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            if (runs_[i].named()) continue;
            add(runs_[i].id);
            if (i + 1 < runs_.size() && !runs_[i + 1].named() && runs_[i + 1].experiment == runs_[i].experiment) {
                add(runs_[i + 1].id);
            }
            break;
        }
        // A rerun: two runs of one name in one experiment; or two names equal as they read.
        const auto same_name = [&](std::size_t i, std::size_t j) {
            return runs_[i].named() && runs_[j].named() && *runs_[i].name == *runs_[j].name;
        };
        for (std::size_t i = 0; i < runs_.size() && rng_.percent(70); ++i) {
            const std::size_t j = i + 1;
            if (j < runs_.size() && runs_[i].experiment == runs_[j].experiment &&
                (same_name(i, j) || (runs_[i].named() && runs_[i].name->rfind("\u00e9l", 0) == 0))) {
                add(runs_[i].id);
                add(runs_[j].id);
                break;
            }
        }
        // One name in the deep sweep's alike experiments.
        if (!deep_names_.empty() && rng_.percent(70)) {
            for (const GeneratedRun& run : runs_) {
                if (run.named() && *run.name == deep_names_.front()) add(run.id);
            }
        }
        // Runs named alike in two experiments.
        for (std::size_t i = 0; i < runs_.size() && marks.size() < 4; ++i) {
            for (std::size_t j = i + 1; j < runs_.size(); ++j) {
                if (runs_[i].named() && runs_[j].named() && *runs_[i].name == *runs_[j].name) {
                    add(runs_[i].id);
                    add(runs_[j].id);
                    break;
                }
            }
        }
        // A run of a leaf with siblings: its mark stands beside their names in the tree.
        for (const GeneratedRun& run : runs_) {
            const std::optional<std::size_t> parent = exps_[run.experiment].parent;
            if (marks.size() < 5 && parent && rng_.percent(50)) {
                add(run.id);
                break;
            }
        }
        const std::size_t wanted = rng_.between(std::max<std::size_t>(marks.size(), 3), 6);
        while (marks.size() < wanted && marks.size() < runs_.size()) add(some_run().id);
        out_.queries.push_back(std::string(text::prefix_by_scalars(exps_[rng_.below(exps_.size())].name, 3)));
    }

    Rng rng_;
    GeneratedStore out_;
    std::string sql_;
    std::vector<Experiment> exps_;
    std::vector<GeneratedRun> runs_;
    std::vector<std::pair<std::string, std::string>> models_;      // (id, name)
    std::vector<std::pair<std::string, std::string>> model_runs_;  // (model id, run id)
    std::vector<std::pair<std::string, std::string>> files_;       // (path in the store, bytes)
    std::vector<std::pair<std::size_t, std::size_t>> named_alike_; // leaves whose runs are named alike
    std::vector<std::size_t> sweep_leaves_;                        // the sweep's two leaves
    std::vector<std::size_t> deep_leaves_;                         // the deep sweep's leaves, one name
    std::optional<std::size_t> deep_own_;                          // a child of it with runs of its own
    std::vector<std::string> deep_names_;                          // the deep sweep's run names
    bool reruns_ = false, nfc_pair_ = false, long_todos_ = false;
    std::size_t day_ = 0;
};

}  // namespace

GeneratedStore add_generated_store(const TempStore& store, std::uint64_t seed) { return Builder(seed).build(store); }

}  // namespace test_support
