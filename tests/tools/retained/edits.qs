# Mouse edits between renders: with --retained the pictures are the retained
# frame after partial redraws, and must equal fresh paints.
size 320 240
rclick 40 40
rclick 280 60
rclick 250 200
rclick 60 180
command ID_SCHEME_SP3
render start.png
lpress 280 60
lmove 284 66
lmove 290 71
lrelease 290 71
render dragged.png
rclick 150 190
rclick 300 220
render added.png
command ID_TOGGLE_RIGHT_MODE
rclick 250 200
command ID_TOGGLE_RIGHT_MODE
command ID_TOGGLE_LEFT_MODE
lpress 60 180
command ID_TOGGLE_LEFT_MODE
render deleted-static.png
lpress 300 220
lmove 80 60
lrelease 45 44
command ID_POINTS_REMOVE_LAST
render closed-then-removed.png
command ID_TOGGLE_MARKERS
lpress 290 71
lmove 200 100
lrelease 200 100
render no-markers.png
size 97 61
rclick 20 20
render small.png
frames
