# A run in the detail panel: open a leaf, step through its runs, mark runs of two leaves,
# and delete the shown run with x then y.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
open_last_resnet_run
keys Left
wait_for "Detail wider 2/3"
keys Right
wait_for "Detail deeper 3/3"

# Leaves with one run mark it straight away; the tree shows the mark dot.
keys 1 j
wait_for "╭ 2 vit "
keys Space
wait_for "● 󰙨 vit"
keys j Space
wait_for "● 󰙨 nlp"

keys k k 2
wait_for "Detail deeper 3/3"
keys x
wait_for "Delete run deeper?"
keys y
wait_for "Deleted deeper"
wait_for "Detail wider 2/2"
expect_sql "SELECT count(*) FROM runs WHERE id = 'run-resnet-0003'" 0
expect_sql "SELECT count(*) FROM scalar_metrics WHERE run_id = 'run-resnet-0003'" 0
expect_sql "SELECT count(*) FROM runs WHERE experiment_id = 'e-resnet'" 2

quit_ok
echo ok
