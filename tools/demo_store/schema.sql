-- The tracker's schema, as far as quillet-tui reads and writes it. The program itself never
-- creates it; the demo store and the test fixtures do.
CREATE TABLE IF NOT EXISTS experiments (
    id         TEXT PRIMARY KEY,
    path       TEXT NOT NULL,
    name       TEXT NOT NULL,
    parent_id  TEXT,
    created_at TEXT NOT NULL,
    metadata   TEXT,
    status     TEXT NOT NULL DEFAULT 'active',
    node_type  TEXT,
    tags       TEXT,
    notes      TEXT
);
CREATE INDEX IF NOT EXISTS idx_experiments_parent ON experiments(parent_id);
CREATE INDEX IF NOT EXISTS idx_experiments_path ON experiments(path);

CREATE TABLE IF NOT EXISTS runs (
    id            TEXT PRIMARY KEY,
    experiment_id TEXT NOT NULL,
    name          TEXT,
    config        TEXT,
    started_at    TEXT NOT NULL,
    ended_at      TEXT,
    status        TEXT NOT NULL DEFAULT 'running',
    hostname      TEXT,
    git_sha       TEXT,
    tags          TEXT,
    notes         TEXT,
    total_steps   INTEGER
);
CREATE INDEX IF NOT EXISTS idx_runs_experiment ON runs(experiment_id);

CREATE TABLE IF NOT EXISTS run_params (
    run_id TEXT NOT NULL,
    name   TEXT NOT NULL,
    value  TEXT NOT NULL,
    PRIMARY KEY (run_id, name)
);
CREATE INDEX IF NOT EXISTS idx_run_params_run ON run_params(run_id);

CREATE TABLE IF NOT EXISTS scalar_metrics (
    id        INTEGER PRIMARY KEY,
    run_id    TEXT NOT NULL,
    step      INTEGER,
    name      TEXT NOT NULL,
    value     REAL,
    wall_time REAL
);
CREATE INDEX IF NOT EXISTS idx_scalar_metrics_run_name_step ON scalar_metrics(run_id, name, step);

CREATE TABLE IF NOT EXISTS curve_points (
    run_id    TEXT NOT NULL,
    name      TEXT NOT NULL,
    step      INTEGER NOT NULL,
    value     REAL,
    wall_time REAL
);
CREATE INDEX IF NOT EXISTS idx_curve_points_run_name_step ON curve_points(run_id, name, step);

CREATE TABLE IF NOT EXISTS artifacts (
    id         TEXT PRIMARY KEY,
    run_id     TEXT NOT NULL,
    name       TEXT NOT NULL,
    kind       TEXT NOT NULL,
    step       INTEGER,
    rel_path   TEXT NOT NULL,
    shape      TEXT,
    dtype      TEXT,
    metadata   TEXT,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_artifacts_run ON artifacts(run_id);

CREATE TABLE IF NOT EXISTS lineage (
    id          INTEGER PRIMARY KEY,
    parent_type TEXT NOT NULL,
    parent_id   TEXT NOT NULL,
    child_type  TEXT NOT NULL,
    child_id    TEXT NOT NULL,
    relation    TEXT NOT NULL,
    metadata    TEXT,
    created_at  TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_lineage_parent ON lineage(parent_id);
CREATE INDEX IF NOT EXISTS idx_lineage_child ON lineage(child_id);

CREATE TABLE IF NOT EXISTS models (
    id            TEXT PRIMARY KEY,
    name          TEXT NOT NULL,
    version       TEXT NOT NULL,
    run_id        TEXT,
    artifact_path TEXT NOT NULL,
    framework     TEXT,
    metadata      TEXT,
    created_at    TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS todos (
    id           TEXT PRIMARY KEY,
    scope_type   TEXT NOT NULL,
    scope_id     TEXT,
    content      TEXT NOT NULL,
    done         INTEGER NOT NULL DEFAULT 0,
    priority     INTEGER NOT NULL DEFAULT 0,
    created_at   TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    completed_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_todos_scope ON todos(scope_type, scope_id);
