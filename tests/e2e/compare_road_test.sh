# The compare road: mark two runs, c, scroll the body, Esc back to the explorer; in the
# compare view 3 focuses the selection window, whose Space unmarks a run.
source "$(dirname "$0")/lib.sh"
e2e_setup
# Curves make the body taller than the screen, so that it scrolls.
for run in run-vit-0001 run-nlp-0001; do
    for step in 0 1 2 3 4 5 6 7 8 9; do
        sql "INSERT INTO curve_points (run_id, name, step, value) VALUES ('$run', 'train/loss', $step, 1.0 / ($step + 1));"
        sql "INSERT INTO curve_points (run_id, name, step, value) VALUES ('$run', 'val/loss', $step, 2.0 / ($step + 2));"
    done
done
e2e_start
wait_for "╭ 2 Overview "

mark_vit_and_nlp
wait_for "╭ 3 Selected "

keys c
wait_for "╭ Compare: vit/patch16 vs nlp/bert "
wait_for "[Compare] [Diff]"
wait_line 4 "  Pivot Table"
wait_for "  Curves (overlay)"
# The body scrolls by one line per j and stops at the top on k.
keys j
wait_line 3 "  Pivot Table"
keys j j
wait_line 3 "  vit/patch16"
keys k k k k
wait_line 4 "  Pivot Table"

# 3 gives the selection window the focus: j moves its cursor (not the body) and b makes
# nlp the baseline. Esc there only takes the focus back, and j scrolls the body again.
keys 3 j b
wait_for "★ nlp/bert"
wait_for "· vit/patch16"
wait_line 4 "  Pivot Table"
keys Escape
wait_for "╭ Compare: vit/patch16 vs nlp/bert "
keys j
wait_line 3 "  Pivot Table"

# Esc leaves the compare view for the explorer.
keys Escape
wait_gone "╭ Compare:"
wait_for "╭ 2 nlp "
wait_for "╭ 3 Selected "

# Back in the compare view, Space in the focused window unmarks the run under its cursor.
keys c
wait_for "╭ Compare: vit/patch16 vs nlp/bert "
# The cursor is still on nlp, the baseline: it goes, and the baseline falls back to vit.
keys 3 Space
wait_for "╭ Compare: vit/patch16 "
wait_for "★ vit/patch16"
keys Space
# The last mark gone: back to the explorer, the tree focused, no window.
wait_gone "╭ Compare:"
wait_gone "╭ 3 Selected "
wait_for "[Space] mark"

quit_ok
echo ok
