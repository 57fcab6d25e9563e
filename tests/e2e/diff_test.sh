# The diff view: mark two runs, d shows each against the baseline (metric deltas coloured
# by direction, configuration changes), Shift+C and Shift+D switch between the compare and
# diff views, Esc goes back to the explorer.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "╭ 2 Overview "

mark_vit_and_nlp

keys d
wait_for "╭ Diff: vit/patch16 vs nlp/bert "
wait_for "[Compare] [Diff]"
wait_for "  Metric Deltas"
# loss rose from 0.3 to 1.2: an increase of a lower-is-better metric.
wait_for "  loss            0.3000                           1.2000 Δ +0.9000 ↑"
wait_for "  Config Changes"
wait_for "  nlp/bert: lr: 0.001 → 0.0001"

# The twins switch both ways on the same data.
keys C
wait_for "╭ Compare: vit/patch16 vs nlp/bert "
keys D
wait_for "╭ Diff: vit/patch16 vs nlp/bert "
keys Escape
wait_for "╭ 1 Experiments "
wait_gone "╭ Diff: "
quit_ok
echo ok
