#pragma once
// The records in which the store layer hands the tracker's data to the program.
// Plain values: field order follows the columns they are read from.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet {

// ---- words read from the store ----
// The store is written by the tracker, another process, and its columns of words (a
// status, the type of a lineage endpoint, the scope of a TODO item) may hold any text. Such
// a word therefore keeps two things: the text exactly as it was read, which is what every
// view shows (an unknown word is shown as it is), and the kind that text names. The kind is
// one of the known words only for its exact text, byte for byte; every other text
// ("Running", "paused", "") is Other, which matches no known word. The program asks the
// kind through the predicates and never compares texts.
//
// The text becomes a word only where the store layer reads a row (from_text); the
// program's own edits build theirs from a known kind, so they only ever write the known
// texts. Reading a word and writing its text back changes nothing.
enum class RunStatusKind : std::uint8_t { Running, Completed, Failed, Archived, Other };
enum class ExperimentStatusKind : std::uint8_t { Active, Archived, Other };

// What the words read from the store share. `Kind` lists the known words first and Other
// last; `Word::kTexts` holds the known words' texts in the same order. A word made by
// default is the empty text, Other.
template <typename Word, typename Kind, std::size_t KnownCount>
class StoredWord {
public:
    using Texts = std::array<std::string_view, KnownCount>;

    StoredWord() = default;
    // The kind's own text; Other, which has none, gets the empty text.
    explicit StoredWord(Kind known) : kind_(known) {
        const auto index = static_cast<std::size_t>(known);
        if (index < KnownCount) text_ = std::string(Word::kTexts[index]);
    }
    // The kind `text` names, keeping the text unchanged.
    static Word from_text(std::string text) {
        Word word;
        StoredWord& stored = word;
        stored.text_ = std::move(text);
        for (std::size_t i = 0; i < KnownCount && stored.kind_ == Kind::Other; ++i) {
            if (stored.text_ == Word::kTexts[i]) stored.kind_ = static_cast<Kind>(i);
        }
        return word;
    }

    Kind kind() const { return kind_; }
    // The text as the store holds it (a known kind's own text when built from one).
    const std::string& text() const { return text_; }
    friend bool operator==(const StoredWord&, const StoredWord&) = default;

private:
    Kind kind_ = Kind::Other;
    std::string text_;
};

// "running", "completed", "failed", "archived", or any other text.
class RunStatus : public StoredWord<RunStatus, RunStatusKind, 4> {
public:
    using StoredWord::StoredWord;
    static constexpr Texts kTexts = {"running", "completed", "failed", "archived"};

    bool is_running() const { return kind() == RunStatusKind::Running; }
    bool is_completed() const { return kind() == RunStatusKind::Completed; }
    bool is_failed() const { return kind() == RunStatusKind::Failed; }
    bool is_archived() const { return kind() == RunStatusKind::Archived; }
};

// "active", "archived", or any other text.
class ExperimentStatus : public StoredWord<ExperimentStatus, ExperimentStatusKind, 2> {
public:
    using StoredWord::StoredWord;
    static constexpr Texts kTexts = {"active", "archived"};

    bool is_active() const { return kind() == ExperimentStatusKind::Active; }
    bool is_archived() const { return kind() == ExperimentStatusKind::Archived; }
};

// An experiment's node type: "model", "method", or any other text.
enum class ExperimentNodeTypeKind : std::uint8_t { Model, Method, Other };

class ExperimentNodeType : public StoredWord<ExperimentNodeType, ExperimentNodeTypeKind, 2> {
public:
    using StoredWord::StoredWord;
    static constexpr Texts kTexts = {"model", "method"};

    bool is_model() const { return kind() == ExperimentNodeTypeKind::Model; }
    bool is_method() const { return kind() == ExperimentNodeTypeKind::Method; }
};

struct Experiment {
    std::string id;
    std::string path;
    std::string name;
    std::optional<std::string> parent_id;
    std::string created_at;
    std::optional<std::string> metadata;
    ExperimentStatus status;
    std::optional<ExperimentNodeType> node_type;
    std::optional<std::string> tags;
    std::optional<std::string> notes;
    bool operator==(const Experiment&) const = default;
};

struct Run {
    std::string id;
    std::string experiment_id;
    std::optional<std::string> name;
    std::optional<std::string> config;
    std::string started_at;
    std::optional<std::string> ended_at;
    RunStatus status;
    std::optional<std::string> hostname;
    std::optional<std::string> git_sha;
    std::optional<std::string> tags;
    std::optional<std::string> notes;
    std::optional<std::int64_t> total_steps;
    bool operator==(const Run&) const = default;
};

struct RunParam {
    std::string run_id;
    std::string name;
    std::string value;
    bool operator==(const RunParam&) const = default;
};

// `value` is NaN where the tracker logged a NaN (stored by SQLite as NULL).
struct ScalarMetric {
    std::int64_t id = 0;
    std::string run_id;
    std::int64_t step = 0;
    std::string name;
    double value = 0.0;
    std::optional<double> wall_time;
    bool operator==(const ScalarMetric&) const = default;
};

// What an artifact holds, from its kind column: "matrix" (a table the views read), or any
// other text.
enum class ArtifactTypeKind : std::uint8_t { Matrix, Other };

class ArtifactType : public StoredWord<ArtifactType, ArtifactTypeKind, 1> {
public:
    using StoredWord::StoredWord;
    static constexpr Texts kTexts = {"matrix"};

    bool is_matrix() const { return kind() == ArtifactTypeKind::Matrix; }
};

struct Artifact {
    std::string id;
    std::string run_id;
    std::string name;
    ArtifactType kind;
    std::optional<std::int64_t> step;
    std::string rel_path;
    std::optional<std::string> shape;
    std::optional<std::string> dtype;
    std::optional<std::string> metadata;
    std::string created_at;
    bool operator==(const Artifact&) const = default;
};

// The type of a lineage edge's endpoint: "run", "experiment", "model", or any other text.
// Two endpoints are one node only when their texts are equal, whatever their kind.
enum class LineageTypeKind : std::uint8_t { Run, Experiment, Model, Other };

class LineageType : public StoredWord<LineageType, LineageTypeKind, 3> {
public:
    using StoredWord::StoredWord;
    static constexpr Texts kTexts = {"run", "experiment", "model"};

    bool is_run() const { return kind() == LineageTypeKind::Run; }
    bool is_experiment() const { return kind() == LineageTypeKind::Experiment; }
    bool is_model() const { return kind() == LineageTypeKind::Model; }
};

struct LineageEdge {
    std::int64_t id = 0;
    LineageType parent_type;
    std::string parent_id;
    LineageType child_type;
    std::string child_id;
    std::string relation;
    std::optional<std::string> metadata;
    std::string created_at;
    bool operator==(const LineageEdge&) const = default;
};

struct Model {
    std::string id;
    std::string name;
    std::string version;
    std::optional<std::string> run_id;
    std::string artifact_path;
    std::optional<std::string> framework;
    std::optional<std::string> metadata;
    std::string created_at;
    bool operator==(const Model&) const = default;
};

// What a TODO item belongs to: "global", "experiment", "run", or any other text.
enum class TodoScopeKind : std::uint8_t { Global, Experiment, Run, Other };

class TodoScope : public StoredWord<TodoScope, TodoScopeKind, 3> {
public:
    using StoredWord::StoredWord;
    static constexpr Texts kTexts = {"global", "experiment", "run"};

    bool is_global() const { return kind() == TodoScopeKind::Global; }
    bool is_experiment() const { return kind() == TodoScopeKind::Experiment; }
    bool is_run() const { return kind() == TodoScopeKind::Run; }
};

struct Todo {
    std::string id;
    TodoScope scope_type;
    std::optional<std::string> scope_id;
    std::string content;
    bool done = false;
    std::int64_t priority = 0;
    std::string created_at;
    std::optional<std::string> completed_at;
    bool operator==(const Todo&) const = default;
};

// Statistics of one metric over the final values of an experiment's own runs.
// NaN final values make mean/min/max NaN; `std` is never negative or NaN.
struct MetricAggregate {
    std::string name;
    double mean = 0.0;
    double std = 0.0;
    double min = 0.0;
    double max = 0.0;
    std::int64_t count = 0;
    bool operator==(const MetricAggregate&) const = default;
};

// What a search hit names. The search itself sets it; the store holds no such text.
enum class SearchHitKind : std::uint8_t { Experiment, Run };

struct SearchResult {
    SearchHitKind kind = SearchHitKind::Experiment;
    std::string id;
    std::optional<std::string> experiment_id;  // run hits only
    std::string label;
    std::string matched_field;  // "name", "path", "tags" or "notes"
    // Run hits only: the path of the run's experiment, and whether the run has no name (its
    // label is then that path followed by " (run)").
    std::optional<std::string> experiment_path;
    bool nameless = false;
    bool operator==(const SearchResult&) const = default;
};

struct CurvePoint {
    std::int64_t step = 0;
    double value = 0.0;  // NaN where the logged value was NaN
    std::optional<double> wall_time;
};

// A curve point as the views keep it: the step and the value, nothing else.
struct SeriesPoint {
    std::int64_t step = 0;
    double value = 0.0;  // NaN where the logged value was NaN
    friend bool operator==(const SeriesPoint&, const SeriesPoint&) = default;
};

// The runs of one status text. The texts are grouped and shown as the store holds them,
// never asked for their kind, so they stay text.
struct StatusCount {
    std::string status;
    std::int64_t run_count = 0;
    bool operator==(const StatusCount&) const = default;
};

struct ChildRunCount {
    std::string child_name;
    std::int64_t run_count = 0;
    bool operator==(const ChildRunCount&) const = default;
};

// The smallest and largest final value of one metric in one child's subtree.
struct ChildBest {
    std::string child_name;
    std::string metric_name;
    double min = 0.0;
    double max = 0.0;
};

// True when a smaller value of the metric is the better one: the configured
// lists first (exact names), then well-known substrings of the lower-cased name.
bool is_lower_better(std::string_view name, const std::vector<std::string>& minimize,
                     const std::vector<std::string>& maximize);

}  // namespace quillet
