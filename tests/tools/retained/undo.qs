# Undo and redo of every kind of mouse edit on a retained frame: each is
# drawn as a partial frame where the edit itself was, and every picture must
# equal a fresh paint.
size 400 300
rclick 40 40
rclick 200 50
rclick 330 150
rclick 250 260
rclick 60 230
command ID_SCHEME_SP4
render start.png
lpress 200 50
lmove 150 90
lrelease 150 120
command ID_EDIT_UNDO
render drag-undone.png
command ID_EDIT_REDO
render drag-redone.png
rclick 380 20
command ID_EDIT_UNDO
render add-undone.png
command ID_TOGGLE_RIGHT_MODE
rclick 150 120
command ID_EDIT_UNDO
render delete-undone.png
command ID_EDIT_REDO
command ID_TOGGLE_RIGHT_MODE
command ID_TOGGLE_LEFT_MODE
lpress 60 230
command ID_EDIT_UNDO
command ID_EDIT_REDO
render static-redone.png
command ID_TOGGLE_LEFT_MODE
command ID_POINTS_REMOVE_LAST
command ID_EDIT_UNDO
render remove-undone.png
command ID_EDIT_UNDO
command ID_EDIT_UNDO
command ID_EDIT_UNDO
render steps-undone.png
frames
