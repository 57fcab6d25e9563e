# A paste is text, never keys: pasted into the note popup, two lines become one note, and
# the letters of the second line (l, x, y: focus the tree, ask to delete, confirm) do
# nothing. A paste with no input open is dropped whole.
source "$(dirname "$0")/lib.sh"
e2e_setup

# paste TEXT: pastes TEXT as the terminal does when the program asked for bracketed paste.
paste() {
    printf '%s' "$1" | tmux -L "$SOCK" load-buffer -b e2e -
    tmux -L "$SOCK" paste-buffer -p -d -b e2e -t main
    sleep 0.05
}

runs_and_experiments() { sql "SELECT (SELECT COUNT(*) FROM runs) || ' ' || (SELECT COUNT(*) FROM experiments)"; }
before=$(runs_and_experiments)

e2e_start
open_last_resnet_run
keys n
wait_for "Append Note"
paste $'see the\ngalaxy plot'
wait_for "see the galaxy plot_"
on_screen "Append Note" || fail "the paste closed the note"
on_screen "Delete" && fail "the paste asked to delete"
keys Enter
wait_gone "Append Note"
expect_sql "SELECT notes FROM runs WHERE id = 'run-resnet-0003'" "see the galaxy plot"

# No input open: the pasted keys are dropped, nothing moves, nothing is asked or deleted.
paste $'1lxy\nx'
keys '?'
wait_for "? Help"
keys Escape
wait_gone "? Help"
on_screen "Detail deeper 3/3" || fail "the paste moved the focus or the run"
[[ $(runs_and_experiments) == "$before" ]] || fail "the paste deleted: $(runs_and_experiments), was $before"
quit_ok
echo ok
