# The lineage view: L draws the graph as a tree, Down walks the nodes, Enter on a run
# lands on it in the explorer with the detail panel focused, and Esc goes back.
source "$(dirname "$0")/lib.sh"
e2e_setup
sql "INSERT INTO models (id, name, version, run_id, artifact_path, created_at) VALUES
       ('m-vit', 'vit-small', '2', 'run-vit-0001', 'models/vit', '2024-02-05T00:00:00Z');
     INSERT INTO lineage (parent_type, parent_id, child_type, child_id, relation, created_at) VALUES
       ('run', 'run-resnet-0001', 'run', 'run-vit-0001', 'teacher', '2024-02-04T12:00:00Z'),
       ('run', 'run-vit-0001', 'model', 'm-vit', 'produced', '2024-02-05T12:00:00Z');"
e2e_start
wait_for "╭ 2 Overview "

keys L
wait_for "╭ L Lineage "
wait_for "[run] baseline"
wait_for "└── [run] patch16  (teacher)"
wait_for "    └── [mod] vit-small v2  (produced)"
wait_for " [run] baseline  run-resnet-0001"

keys j
wait_for " [run] patch16  run-vit-0001"
keys Enter
wait_gone "╭ L Lineage "
wait_for "╭ 2 Detail"
wait_for "patch16"
# The tree followed the jump: vision is open and vit selected.
wait_for ">>   󰙨 vit"

# Back in the lineage view, Esc returns to the explorer with the tree focused.
keys L
wait_for "╭ L Lineage "
keys Escape
wait_gone "╭ L Lineage "
quit_ok
echo ok
