// artifacts: matrix tables as .npy files (the four element types, C and Fortran
// order, axis labels in the metadata) and a checkpoint file for registered models.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ids_and_times.h"
#include "npy_writer.h"
#include "table_writers.h"

namespace quillet::demo {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One file to write under the run's artifact directory and one row to insert for it; the optional
// fields bind as they are to the step, shape, dtype and metadata columns, and a present `matrix`
// makes the file an .npy table while an absent one makes it a plain text file.
struct ArtifactFile {
    std::string name;
    std::string kind;
    std::string file_name;
    std::optional<std::int64_t> step;
    std::optional<std::string> shape;
    std::optional<std::string> dtype;
    std::optional<std::string> metadata;
    std::optional<NpyMatrix> matrix;  // absent: a plain file
};

// Vision and Language give the lengths of their label lists, so every class gets a name; only
// Other draws from `rng`, from `rng.range(4, 8)`. The closing return covers a value outside the
// three cases.
std::size_t class_count(Domain domain, Rng& rng) {
    switch (domain) {
        case Domain::Vision: return 10;
        case Domain::Language: return 6;
        case Domain::Other: return static_cast<std::size_t>(rng.range(4, 8));
    }
    return 4;
}

// Takes names from the domain's list while `i` is within it, else "class_{i}"; for example, Other
// with n = 5 gives class_0 to class_4.
std::vector<std::string> class_labels(Domain domain, std::size_t n) {
    static const std::vector<std::string> vision = {"airplane", "automobile", "bird", "cat", "deer",
                                                    "dog",      "frog",       "horse", "ship", "truck"};
    static const std::vector<std::string> language = {"noun", "verb", "adjective", "adverb", "pronoun", "other"};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) {
        if (domain == Domain::Vision && i < vision.size()) out.push_back(vision[i]);
        else if (domain == Domain::Language && i < language.size()) out.push_back(language[i]);
        else out.push_back(fmt::format("class_{}", i));
    }
    return out;
}

std::string shape_text(const NpyMatrix& m) { return fmt::format("[{}, {}]", m.rows, m.cols); }

// Builds the file name as name + ".npy" and the shape text as "[rows, cols]", for example "[10,
// 10]". It reads `m` before moving it into the artifact.
ArtifactFile matrix_artifact(std::string name, std::int64_t step, NpyMatrix m, json metadata) {
    ArtifactFile a;
    a.name = name;
    a.kind = "matrix";
    a.file_name = name + ".npy";
    a.step = step;
    a.shape = shape_text(m);
    a.dtype = dtype_name(m.dtype);
    a.metadata = metadata.dump();
    a.matrix = std::move(m);
    return a;
}

// Each row is one true class of 1000 samples. The diagonal gets 1000 × (0.3 + 0.68 × quality) plus
// noise of up to ±20, clamped to [0, 1000]; for quality 0.5 that is about 640 right and 360 left
// to spread.
ArtifactFile confusion_matrix(const StorePlan& plan, const RunPlan& r, Rng& rng) {
    Domain domain = plan.experiments[r.experiment].domain;
    std::size_t n = class_count(domain, rng);
    NpyMatrix m;
    m.dtype = NpyDtype::Int64;
    m.rows = m.cols = n;
    std::vector<std::int64_t> cells(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t total = 1000;
        auto right = static_cast<std::int64_t>(static_cast<double>(total) * (0.3 + 0.68 * r.quality) +
                                               (rng.uniform() - 0.5) * 40.0);
        right = std::clamp<std::int64_t>(right, 0, total);
        cells[i * n + i] = right;
        // The misclassified rest spread over the other classes, the remainder to the last.
        std::int64_t left = total - right;
        // The last row's diagonal is column n − 1, so its remainder goes to n − 2. This needs n ≥
        // 2, and `class_count` gives at least 4.
        std::size_t last_other = i + 1 == n ? n - 2 : n - 1;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            // Each other column takes up to half of what is still left, and `last_other` takes all
            // the rest, so every row sums to exactly 1000; for example, with 360 left a first draw
            // of 100 leaves 260.
            std::int64_t share = j == last_other ? left : rng.range(0, left / 2);
            cells[i * n + j] = share;
            left -= share;
        }
    }
    m.cells = std::move(cells);
    json meta = {{"axes", {{"rows", "true class"}, {"cols", "predicted class"}}},
                 {"labels", class_labels(domain, n)},
                 {"normalized", false}};
    return matrix_artifact("confusion_matrix", last_step(r), std::move(m), meta);
}

// Gives every class a precision, recall and f1 near 0.3 + 0.68 × quality with ±0.05 noise, clamped
// to [0, 1] and rounded to four decimals. It draws its own class count, so an Other experiment can
// give this table a different number of rows than the confusion matrix.
ArtifactFile per_class_metrics(const StorePlan& plan, const RunPlan& r, Rng& rng) {
    Domain domain = plan.experiments[r.experiment].domain;
    std::size_t n = class_count(domain, rng);
    NpyMatrix m;
    m.dtype = NpyDtype::Float64;
    m.rows = n;
    m.cols = 3;
    m.fortran_order = r.index % 4 == 1;
    std::vector<double> cells(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            double v = std::clamp(0.3 + 0.68 * r.quality + (rng.uniform() - 0.5) * 0.1, 0.0, 1.0);
            // A diverged run has classes it never predicted: precision is undefined there.
            if (r.diverged && j == 0 && i % 3 == 2) v = std::numeric_limits<double>::quiet_NaN();
            // Rounding keeps a NaN as NaN, so the undefined precisions stay in the table.
            cells[i * 3 + j] = std::round(v * 1e4) / 1e4;
        }
    }
    m.cells = std::move(cells);
    json meta = {{"axes", {{"rows", "class"}, {"cols", "metric"}}}, {"columns", {"precision", "recall", "f1"}}};
    return matrix_artifact("per_class_metrics", last_step(r), std::move(m), meta);
}

// Each weight is exp(−|i − j| + u), so it falls away from the diagonal. Dividing by the row's sum
// makes every row of the 8 × 8 table add up to 1.
ArtifactFile attention_map(const RunPlan& r, Rng& rng) {
    NpyMatrix m;
    m.dtype = NpyDtype::Float32;
    m.rows = m.cols = 8;
    m.fortran_order = r.index % 2 == 1;
    std::vector<double> cells(64);
    for (std::size_t i = 0; i < 8; ++i) {
        double sum = 0;
        for (std::size_t j = 0; j < 8; ++j) {
            double w = std::exp(-std::abs(static_cast<double>(i) - static_cast<double>(j)) + rng.uniform());
            cells[i * 8 + j] = w;
            sum += w;
        }
        for (std::size_t j = 0; j < 8; ++j) cells[i * 8 + j] /= sum;
    }
    m.cells = std::move(cells);
    json meta = {{"axes", {{"rows", "query position"}, {"cols", "key position"}}}, {"layer", 11}, {"head", 3}};
    return matrix_artifact("attention_layer11", last_step(r), std::move(m), meta);
}

ArtifactFile token_counts(const RunPlan& r, Rng& rng) {
    NpyMatrix m;
    m.dtype = NpyDtype::Int32;
    m.rows = 4;
    m.cols = 6;
    std::vector<std::int64_t> cells(24);
    // Uses `rng.range(-50, 50'000)`, so some cells can be negative.
    for (auto& c : cells) c = rng.range(-50, 50'000);  // negative: tokens dropped by the filter
    m.cells = std::move(cells);
    // No axis labels: the table is shown without them.
    json meta = {{"source", "tokenizer"}, {"split", "train"}};
    return matrix_artifact("token_counts", last_step(r), std::move(m), meta);
}

// A table too large for the panel, to exercise scrolling and cutting.
ArtifactFile layer_statistics(const RunPlan& r, Rng& rng) {
    NpyMatrix m;
    m.dtype = NpyDtype::Float64;
    m.rows = 48;
    m.cols = 12;
    std::vector<double> cells(48 * 12);
    // Fills the 48 × 12 table with small values from `rng.normal()` scaled by 1e-3.
    for (auto& c : cells) c = rng.normal() * 1e-3;
    m.cells = std::move(cells);
    json meta = {{"axes", {{"rows", "layer"}, {"cols", "statistic"}}}};
    return matrix_artifact("layer_statistics", last_step(r), std::move(m), meta);
}

}  // namespace

// For each run, builds its files in a fixed order, writes them under store_dir/artifacts/<run id>,
// and inserts one row per file. It stops at the first directory, file or insert error.
Status write_artifacts(Connection& db, const StorePlan& plan, std::uint64_t seed, const fs::path& store_dir,
                       WrittenCounts& counts) {
    // One prepared statement serves every row; all ten columns are bound again before each run.
    QTRY(auto insert, Statement::prepare(db, "INSERT INTO artifacts (id, run_id, name, kind, step, rel_path, shape, "
                                             "dtype, metadata, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    auto registered = model_runs(plan, seed);
    std::set<std::size_t> with_checkpoint(registered.begin(), registered.end());
    std::error_code ec;
    for (const auto& r : plan.runs) {
        // The generator is derived from the seed and the run's index, so a run's tables and ids
        // depend only on these two values.
        Rng rng = Rng::derived(seed, "artifacts", r.index);
        std::vector<ArtifactFile> files;
        files.push_back(confusion_matrix(plan, r, rng));
        files.push_back(per_class_metrics(plan, r, rng));
        // Some runs logged the per-class table first, so it is their preview.
        if (r.index % 7 == 3) std::swap(files[0], files[1]);
        // Index 15, for example, gets both the attention map (15 % 3 == 0) and the token counts
        // (15 % 5 == 0).
        if (r.index % 3 == 0) files.push_back(attention_map(r, rng));
        if (r.index % 5 == 0) files.push_back(token_counts(r, rng));
        if (r.experiment == plan.bench_leaf && r.index % 4 == 0) files.push_back(layer_statistics(r, rng));
        if (with_checkpoint.count(r.index)) {
            ArtifactFile ckpt;
            ckpt.name = "model";
            ckpt.kind = "checkpoint";
            ckpt.file_name = "model.pt";
            ckpt.step = last_step(r);
            ckpt.metadata = json{{"format", "torch.save"}}.dump();
            files.push_back(std::move(ckpt));
        }

        fs::path dir = store_dir / "artifacts" / r.id;
        fs::create_directories(dir, ec);
        if (ec) return Error(fmt::format("cannot create {}: {}", dir.string(), ec.message()));
        // A run with no end time dates its artifacts 600000 ms, or ten minutes, after its start.
        std::int64_t at = r.ended_ms.value_or(r.started_ms + 600'000);
        for (std::size_t k = 0; k < files.size(); ++k) {
            const ArtifactFile& a = files[k];
            fs::path file = dir / a.file_name;
            if (a.matrix) {
                QTRY_STATUS(write_npy(file, *a.matrix));
            } else {
                // `trunc` overwrites a file left from an earlier write. The stream's state is
                // checked after the line is written, so a failed open or a failed write both
                // return an error.
                std::ofstream out(file, std::ios::binary | std::ios::trunc);
                out << "demo checkpoint of run " << r.id << "\n";
                if (!out) return Error(fmt::format("cannot write {}", file.string()));
            }
            // Spaces the files 1500 ms apart in list order; for example, the third file (k = 2) is
            // dated at + 3000.
            std::int64_t created_ms = at + static_cast<std::int64_t>(k) * 1500;
            // The id is made from the file's time and the run's generator, after all its tables
            // have been drawn.
            std::string id = make_ulid(created_ms, rng);
            std::string rel_path = "artifacts/" + r.id + "/" + a.file_name;
            std::string created = iso_time(created_ms);
            insert.bind(1, std::string_view(id));
            insert.bind(2, std::string_view(r.id));
            insert.bind(3, std::string_view(a.name));
            insert.bind(4, std::string_view(a.kind));
            insert.bind(5, a.step);
            insert.bind(6, std::string_view(rel_path));
            insert.bind(7, a.shape);
            insert.bind(8, a.dtype);
            insert.bind(9, a.metadata);
            insert.bind(10, std::string_view(created));
            QTRY_STATUS(insert.run());
            ++counts.artifacts;
        }
    }
    return {};
}

}  // namespace quillet::demo
