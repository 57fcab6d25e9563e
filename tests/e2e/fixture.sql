-- A small store for the end-to-end tests: two roots, a parent with two leaves, five runs.
INSERT INTO experiments (id, path, name, parent_id, created_at, status) VALUES
  ('e-vision', 'vision', 'vision', NULL, '2024-01-01T00:00:00Z', 'active'),
  ('e-resnet', 'vision/resnet', 'resnet', 'e-vision', '2024-01-02T00:00:00Z', 'active'),
  ('e-vit', 'vision/vit', 'vit', 'e-vision', '2024-01-03T00:00:00Z', 'active'),
  ('e-nlp', 'nlp', 'nlp', NULL, '2024-01-04T00:00:00Z', 'active');

INSERT INTO runs (id, experiment_id, name, config, started_at, ended_at, status, notes) VALUES
  ('run-resnet-0001', 'e-resnet', 'baseline', '{"lr": 0.1}', '2024-02-01T10:00:00Z', '2024-02-01T11:00:00Z', 'completed', 'first try'),
  ('run-resnet-0002', 'e-resnet', 'wider', '{"lr": 0.05}', '2024-02-02T10:00:00Z', '2024-02-02T11:00:00Z', 'completed', NULL),
  ('run-resnet-0003', 'e-resnet', 'deeper', '{"lr": 0.01}', '2024-02-03T10:00:00Z', '2024-02-03T11:00:00Z', 'failed', NULL),
  ('run-vit-0001', 'e-vit', 'patch16', '{"lr": 0.001}', '2024-02-04T10:00:00Z', '2024-02-04T11:00:00Z', 'completed', NULL),
  ('run-nlp-0001', 'e-nlp', 'bert', '{"lr": 0.0001}', '2024-02-05T10:00:00Z', '2024-02-05T11:00:00Z', 'completed', NULL);

INSERT INTO scalar_metrics (run_id, step, name, value, wall_time) VALUES
  ('run-resnet-0001', 10, 'loss', 0.5, 1.0),
  ('run-resnet-0002', 10, 'loss', 0.4, 1.0),
  ('run-resnet-0003', 10, 'loss', 0.9, 1.0),
  ('run-vit-0001', 10, 'loss', 0.3, 1.0),
  ('run-nlp-0001', 10, 'loss', 1.2, 1.0);
