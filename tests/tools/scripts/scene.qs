# Renders of one polygon under different display flags, with static points
# and a previous polygon, at two canvas sizes.
size 320 240
rclick 40 40
rclick 280 60
rclick 250 200
rclick 60 180
rclick 42 38
command ID_SCHEME_SP3
command ID_TOGGLE_LEFT_MODE
lpress 100 45
lpress 220 55
render flags-all.png
command ID_TOGGLE_MARKERS
render no-markers.png
command ID_TOGGLE_GRID
command ID_TOGGLE_PREVIOUS
render no-grid-no-previous.png
command ID_TOGGLE_MARKERS
size 97 61
render small-odd.png
points
