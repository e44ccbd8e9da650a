# Edits under zoom between renders: with --retained the pictures are the
# retained frame after partial redraws, and must equal fresh paints.
size 320 240
rclick 40 40
rclick 280 60
rclick 250 200
rclick 60 180
command ID_SCHEME_SP4
# 150 % about the centre: (230, 180) is on screen at (265, 210)
zoom 1.5 160 120
render zoomed.png
lpress 265 210
lmove 250 190
lmove 240 180
lrelease 240 180
render dragged.png
rclick 100 100
rclick 225 38
render added.png
# (160, 50) moves to (123, 30) on screen
pan -37 15
render panned.png
command ID_TOGGLE_RIGHT_MODE
rclick 123 30
command ID_TOGGLE_RIGHT_MODE
render deleted.png
preview sp4 2
comb on
zoom fit
render fit.png
rclick 10 230
render fit-added.png
zoom 0.25 160 120
render small.png
zoom 4096 60 180
render deepest.png
frames
