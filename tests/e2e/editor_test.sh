# Ctrl+E hands the notes to the editor on the normal terminal and stores what it saved;
# an editor that cannot start shows the error and the interface carries on.
source "$(dirname "$0")/lib.sh"
e2e_setup

cat > "$WORK/editor.sh" <<SCRIPT
#!/bin/sh
stty -a > "$WORK/editor-stty"
echo "\$#" > "$WORK/editor-args"
printf '%s\n\n' "\$(cat "\$1") and more " > "\$1"
SCRIPT
chmod +x "$WORK/editor.sh"
sql "UPDATE runs SET notes = 'first look' WHERE id = 'run-vit-0001'"

open_vit_run() {
    wait_for "╭ 2 Overview "
    keys j
    wait_for "╭ 2 vision "
    keys Enter
    wait_for "vit"
    keys j j Enter
    wait_for "[Summary]"
}

e2e_start "VISUAL=$WORK/editor.sh"
open_vit_run
keys C-e
# Back in the interface after the editor, with the new notes stored.
wait_until "waited for the notes to be stored" \
    sql_is "SELECT notes FROM runs WHERE id = 'run-vit-0001'" "first look and more"
grep -qE '(^| )icanon( |$)' "$WORK/editor-stty" || fail "the editor ran in raw mode"
[[ $(cat "$WORK/editor-args") == 1 ]] || fail "the editor got $(cat "$WORK/editor-args") arguments"
[[ ! -e "$WORK/tmp/quillet_notes_run-vit-0001.md" ]] || fail "the notes file stayed"
wait_for "[Summary]"
[[ $(pane_flag alternate_on) == 1 ]] || fail "not back on the alternate screen"
# Keys reach the interface again.
keys '?'
wait_for "? Help"
# Esc and q in one read would be Alt+q: q goes once the Esc has shown its effect.
keys Escape
wait_gone "? Help"
quit_ok

rm -f "$STORE/session.json"
e2e_start "VISUAL=$WORK/no such editor"
open_vit_run
keys C-e
# The message names the program as VISUAL gave it.
wait_for "no such editor: No such file or directory"
wait_for "Editor failed: "
wait_for "╭ error "
quit_ok
echo ok
