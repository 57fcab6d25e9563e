# Finding and picking runs: / then a name then Enter lands on the run; M then Enter lands
# on a model's run; r, a filter, a rename in place, then Enter shows the renamed run.
source "$(dirname "$0")/lib.sh"
e2e_setup
sql "INSERT INTO models (id, name, version, run_id, artifact_path, framework, created_at) VALUES
     ('m-1', 'resnet-wide', 'v3', 'run-resnet-0002', 'models/wide.pt', 'torch', '2024-03-01T12:00:00Z')"
e2e_start
wait_for "╭ 2 Overview "

keys /
wait_for "╭ / Search "
keys p a t c h
wait_for "[run]  patch16 name"
keys Enter
wait_gone "╭ / Search "
wait_selected "vit"
# A leaf of one run has no counter; the run shows in the detail panel's runs window.
wait_for "╭ 2 Detail─"
wait_for "patch16      ● 2024-02-04"

keys M
wait_for "╭ M Models "
wait_for "resnet-wide"
keys Enter
wait_gone "╭ M Models "
wait_for "Detail wider 2/3"
wait_selected "resnet"

keys r
wait_for "╭ resnet — runs "
keys / w i
wait_for " / wi_"
keys Enter
wait_gone " / wi_"
wait_for "j/k nav  Enter select  R rename"
keys R
wait_for "Type name"
keys 2 Enter
wait_for "Run renamed"
expect_sql "SELECT name FROM runs WHERE id = 'run-resnet-0002'" "wider2"
keys Enter
wait_gone "╭ resnet — runs "
wait_for "Detail wider2 2/3"

quit_ok
echo ok
