// The whole interface: a store of hostile data, opened as the program opens it, driven by
// keys, ticks and resizes to extreme sizes, every event followed by a full frame.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "app/app_state.h"
#include "app/session.h"
#include "db/db.h"
#include "event.h"
#include "shell/startup.h"
#include "shell/tick.h"
#include "support.h"
#include "targets.h"
#include "tui/buffer.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "ui/screen/layout.h"
#include "ui/common/theme.h"

namespace quillet::fuzz {

namespace {

constexpr std::size_t kMaxEvents = 400;
constexpr std::size_t kMaxCells = std::size_t{1} << 18;  // of one frame: 65,535 x 4 at most, so a frame stays cheap
// Of all the frames of one input: 400 frames of 200 x 60 and more, but some 30 of the largest
// size, so that an input that keeps the screen at its largest still ends in a few seconds.
constexpr std::size_t kMaxDrawnCells = std::size_t{1} << 23;

void exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "fuzz store: %s\n", message ? message : "?");
        sqlite3_free(message);
        fuzz_check(false);
    }
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A .npy file of float64 cells in C order, shape as written in its header.
std::string npy_bytes(const std::string& shape, const std::vector<double>& cells) {
    std::string header = fmt::format("{{'descr': '<f8', 'fortran_order': False, 'shape': {}, }}", shape);
    while ((10 + header.size() + 1) % 64 != 0) header += ' ';
    header += '\n';
    std::string out = "\x93NUMPY";
    out += '\x01';
    out += '\x00';
    out += static_cast<char>(header.size() & 0xff);
    out += static_cast<char>(header.size() >> 8);
    out += header;
    for (double v : cells) out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

// The store every input starts from: a tree with archived and nested experiments, runs of
// every status with deep configs and odd tags, metrics and curves at the ends of the float
// range, tables of ordinary, very wide and empty-but-vast shapes, a lineage graph with a
// cycle, models and TODO items.
std::filesystem::path template_store() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d = scratch_dir() / "template";
        std::filesystem::create_directories(d / "artifacts");
        sqlite3* db = nullptr;
        fuzz_check(sqlite3_open((d / "quillet.db").c_str(), &db) == SQLITE_OK);
        exec(db, read_text(QUILLET_SCHEMA_PATH));
        exec(db, R"sql(
BEGIN;
INSERT INTO experiments (id, path, name, parent_id, created_at, status, tags, notes) VALUES
  ('e-lab', 'lab', 'lab', NULL, '2024-01-01T00:00:00Z', 'active', '["a","b"]', 'notes $\alpha$'),
  ('e-a', 'lab/a', 'a', 'e-lab', '2024-01-02T00:00:00Z', 'active', '[1, {"x": [[[]]]}]', NULL),
  ('e-b', 'lab/b', 'b', 'e-lab', '2024-01-03T00:00:00Z', 'archived', NULL, NULL),
  ('e-loop1', 'loop1', 'loop1', 'e-loop2', '2024-01-04T00:00:00Z', 'active', NULL, NULL),
  ('e-loop2', 'loop2', 'loop2', 'e-loop1', '2024-01-04T00:00:00Z', 'active', NULL, NULL),
  ('e-wide', 'wide', 'wide' || char(10) || 'name' || char(27) || '[31m', NULL, '2024-01-05T00:00:00Z', 'active', NULL, NULL);
INSERT INTO runs (id, experiment_id, name, config, started_at, ended_at, status, tags, notes, total_steps) VALUES
  ('r1', 'e-a', 'first', '{"lr": 0.1, "opt": {"name": "adam", "betas": [0.9, 0.99]}, "huge": 1e308}',
   '2024-02-01T10:00:00Z', '2024-02-01T11:00:00Z', 'completed', '["best", "日本語", ""]', 'a $$\frac{1}{2}$$ note', 9223372036854775807),
  ('r2', 'e-a', NULL, '[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]',
   'not a time', NULL, 'running', 'not json', NULL, -5),
  ('r3', 'e-a', 'third', '{"lr": 0.05, "opt": {"name": "sgd"}}', '2024-02-03T10:00:00Z', NULL, 'failed', '[]', NULL, 0),
  ('r4', 'e-wide', 'wide', NULL, '2024-02-04T10:00:00Z', NULL, 'completed', NULL, NULL, NULL),
  ('r5', 'e-lab', 'own', '{"lr": "NaN"}', '2024-02-05T10:00:00Z', NULL, 'archived', NULL, NULL, NULL);
INSERT INTO run_params (run_id, name, value) VALUES ('r1', 'lr', '0.1'), ('r3', 'lr', '0.05'), ('r1', 'deep', '{"a":');
INSERT INTO scalar_metrics (run_id, step, name, value, wall_time) VALUES
  ('r1', 10, 'loss', 8.5e307, 1.0), ('r3', 10, 'loss', -8.5e307, 1.0), ('r2', NULL, 'loss', NULL, NULL),
  ('r1', 11, 'acc', 1.7976931348623157e308, 1.0), ('r3', 9223372036854775807, 'acc', -1.7976931348623157e308, 1.0),
  ('r4', -9223372036854775808, 'x', 4.9e-324, NULL);
INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) VALUES
  ('run', 'r1', 'model', 'm1', 'produced', '2024-03-01T00:00:00Z'),
  ('model', 'm1', 'run', 'r3', 'fine-tuned', '2024-03-02T00:00:00Z'),
  ('run', 'r3', 'run', 'r1', 'loops', '2024-03-03T00:00:00Z'),
  ('run', 'r4', 'run', 'r4', 'self', '2024-03-04T00:00:00Z'),
  ('dataset', 'd1', 'run', 'r1', 'feeds', '2024-03-05T00:00:00Z');
INSERT INTO models (id, name, version, run_id, artifact_path, framework, metadata, created_at) VALUES
  ('m1', 'net', '1', 'r1', 'models/net', 'torch', '{"a": 1}', '2024-03-01T00:00:00Z'),
  ('m2', 'net', '2', 'gone', '../escape', NULL, 'not json', 'never');
INSERT INTO todos (id, scope_type, scope_id, content, done, priority, created_at) VALUES
  ('t1', 'global', NULL, 'check the ' || char(7) || ' bell', 0, 9223372036854775807, '2024-01-01T00:00:00Z'),
  ('t2', 'run', 'r1', 'rerun', 1, -1, '2024-01-02T00:00:00Z'),
  ('t3', 'experiment', 'e-gone', 'orphan', 0, 0, 'never');
INSERT INTO artifacts (id, run_id, name, kind, step, rel_path, shape, dtype, metadata, created_at) VALUES
  ('a1', 'r1', 'conf', 'matrix', 1, 'artifacts/r1/conf.npy', '[2, 3]', 'float64', '{"axes": {"rows": "true", "cols": "pred"}}', 't'),
  ('a3', 'r3', 'conf', 'matrix', 1, 'artifacts/r3/conf.npy', '[2, 3]', 'float64', NULL, 't'),
  ('a1w', 'r1', 'wide', 'matrix', 1, 'artifacts/r1/wide.npy', NULL, NULL, NULL, 't'),
  ('a3w', 'r3', 'wide', 'matrix', 1, 'artifacts/r3/wide.npy', NULL, NULL, NULL, 't'),
  ('a1v', 'r1', 'vast', 'matrix', 1, 'artifacts/r1/vast.npy', NULL, NULL, NULL, 't'),
  ('a3v', 'r3', 'vast', 'matrix', 1, 'artifacts/r3/vast.npy', NULL, NULL, NULL, 't'),
  ('a4', 'r4', 'up', 'matrix', 1, '../../etc/passwd', NULL, NULL, NULL, 't');
COMMIT;
)sql");
        // Curves: alternating ±8.5e307 (whose padded range overflows), NaN stretches,
        // steps out of order, and the extreme steps.
        std::string curves = "BEGIN;";
        for (int i = 0; i < 400; ++i) {
            curves += fmt::format("INSERT INTO curve_points (run_id, name, step, value) VALUES "
                                  "('r1', 'train/loss', {}, {}), ('r3', 'train/loss', {}, {}), "
                                  "('r1', 'train/acc', {}, {}), ('r4', 'lr', {}, 0.5);",
                                  i, i % 2 == 0 ? "8.5e307" : "-8.5e307", i, i % 7 == 0 ? "NULL" : "1.5",
                                  (i * 7919) % 400, i, i % 3 == 0 ? "-9223372036854775808" : "9223372036854775807");
        }
        curves += "COMMIT;";
        exec(db, curves);
        sqlite3_close(db);
        std::filesystem::create_directories(d / "artifacts" / "r1");
        std::filesystem::create_directories(d / "artifacts" / "r3");
        write_file(d / "artifacts/r1/conf.npy", npy_bytes("(2, 3)", {1, 2, 3, 4, 5, 6}));
        write_file(d / "artifacts/r3/conf.npy", npy_bytes("(2, 3)", {1, -2, 8.5e307, -8.5e307, 0, 6}));
        std::vector<double> wide(20'000);
        for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<double>(i % 17);
        write_file(d / "artifacts/r1/wide.npy", npy_bytes("(1, 20000)", wide));
        write_file(d / "artifacts/r3/wide.npy", npy_bytes("(1, 20000)", wide));
        write_file(d / "artifacts/r1/vast.npy", npy_bytes("(0, 1000000)", {}));
        write_file(d / "artifacts/r3/vast.npy", npy_bytes("(0, 1000000)", {}));
        return d;
    }();
    return dir;
}

// A fresh copy of the template, so that every input starts from the same store whatever
// the last one deleted or edited.
std::filesystem::path fresh_store() {
    const std::filesystem::path work = scratch_dir() / "store";
    std::filesystem::remove_all(work);
    std::filesystem::copy(template_store(), work, std::filesystem::copy_options::recursive);
    return work;
}

constexpr std::size_t kDeepestChain = 12'500;

// A chain of `depth` experiments, each the child of the previous, under a root "deep".
void add_chain(const std::filesystem::path& store, std::size_t depth) {
    sqlite3* db = nullptr;
    fuzz_check(sqlite3_open((store / "quillet.db").c_str(), &db) == SQLITE_OK);
    std::string sql = "BEGIN;";
    for (std::size_t i = 0; i < depth; ++i) {
        const std::string parent = i == 0 ? "NULL" : fmt::format("'d{}'", i - 1);
        sql += fmt::format("INSERT INTO experiments (id, path, name, parent_id, created_at) VALUES "
                           "('d{0}', 'deep/{0}', 'd{0}', {1}, '2024-01-01T00:00:00Z');",
                           i, parent);
    }
    sql += "INSERT INTO runs (id, experiment_id, name, started_at, status) VALUES ('rd', 'd" +
           std::to_string(depth == 0 ? 0 : depth - 1) + "', 'bottom', '2024-02-01T00:00:00Z', 'completed');";
    sql += "COMMIT;";
    exec(db, sql);
    sqlite3_close(db);
}

std::uint16_t size_of(std::uint8_t b) {
    static constexpr std::uint16_t kExtreme[8] = {0, 1, 2, 300, 1000, 4000, 20000, 65535};
    return b < 0xF8 ? b : kExtreme[b - 0xF8];
}

}  // namespace

// Input: a flags byte (1: a chain of experiments follows, its depth in 2 bytes, at most
// kDeepestChain); then events: 0xFE a tick, 0xFD w h a resize (a byte each; 0xF8-0xFF the
// sizes 0, 1, 2, 300, 1000, 4000, 20000, 65535), any other byte goes to the key decoder as
// terminal input.
// Every event is handled as the main loop handles it and followed by a frame; the input ends
// after kMaxEvents events, or once its frames have drawn kMaxDrawnCells cells.
int interface(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const std::uint8_t flags = in.byte();
    const std::filesystem::path store = fresh_store();
    // Capped a little past the deepest chain the tests draw: deeper ones only slow each
    // frame, so the fuzzer would spend its time on a few inputs instead of many.
    if ((flags & 1) != 0) add_chain(store, std::min<std::size_t>(in.u16(), kDeepestChain));

    Result<Db> db = Db::open(store / "quillet.db");
    if (!db.ok()) return 0;
    Result<AppState> created = AppState::create(std::move(*db), store);
    if (!created.ok()) return 0;
    AppState state = std::move(*created);
    const Session session = Session::load(store);
    AppLayout layout(Theme::from_config(state.config.theme));
    layout.set_detail_tab(restored_detail_tab(session));
    restore_selection(state, session);

    std::uint16_t width = 80, height = 24;
    // One buffer for every frame, blanked before each as the terminal blanks its own: a frame
    // of the largest size then costs its drawing, not a fresh allocation of its cells.
    tui::Buffer buffer;
    std::size_t drawn_cells = 0;
    const auto draw = [&] {
        std::uint16_t h = height;
        if (width > 0 && std::size_t{width} * h > kMaxCells) h = static_cast<std::uint16_t>(kMaxCells / width);
        const tui::Rect area{0, 0, width, h};
        drawn_cells += area.area();
        if (buffer.area() == area) {
            buffer.reset();
        } else {
            buffer.resize(area);
        }
        tui::Frame frame(buffer);
        layout.render(frame, state);
    };
    // One event as the main loop takes it; false once the program would quit.
    const auto handle = [&](const AppEvent& event) {
        if (event.is_tick()) {
            live_refresh(state);
            expire_notification(state, std::chrono::steady_clock::now());
        }
        const AppAction action = layout.handle_event(event, state);
        switch (action.kind) {
            case AppAction::Kind::None: break;
            case AppAction::Kind::Quit: state.save_session("summary"); return false;
            case AppAction::Kind::OpenEditor: break;  // no editor here: the notes stay as they are
        }
        draw();
        return true;
    };

    draw();
    tui::KeyDecoder decoder;
    std::size_t events = 0;
    bool running = true;
    const auto more = [&] { return running && events < kMaxEvents && drawn_cells < kMaxDrawnCells; };
    const auto keys = [&] {
        while (more()) {
            const std::optional<tui::Event> event = decoder.next();
            if (!event) break;
            ++events;
            if (const auto* key = std::get_if<tui::KeyEvent>(&*event)) {
                running = handle(AppEvent::key_event(*key));
            } else if (const auto* paste = std::get_if<tui::PasteEvent>(&*event)) {
                running = handle(AppEvent::paste(paste->text));
            }
        }
    };
    while (more() && !in.empty()) {
        const std::uint8_t b = in.byte();
        if (b == 0xFE) {
            ++events;
            running = handle(AppEvent::tick());
        } else if (b == 0xFD) {
            width = size_of(in.byte());
            height = size_of(in.byte());
            ++events;
            running = handle(AppEvent::resize());
        } else {
            const char c = static_cast<char>(b);
            decoder.feed(std::string_view(&c, 1));
            keys();
        }
    }
    decoder.flush();
    keys();
    return 0;
}

}  // namespace quillet::fuzz
