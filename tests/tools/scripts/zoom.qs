# Zoom and pan: clicks act on what the canvas shows, and add points at the
# whole canvas coordinates under the cursor.
size 400 300
rclick 40 40
rclick 100 40
# 400 % about the origin: (40, 40) is on screen at (160, 160)
zoom 4 0 0
# 14 screen pixels from it (3.5 canvas units): a hit, its copy is appended
rclick 174 160
# 29 screen pixels from it: a miss, on segment 0 at canvas (47.25, 40)
rclick 189 160
points
# 9 screen pixels below segment 1, from (47, 40) to (100, 40): inserted at
# canvas (75, 40)
rclick 301 169
points
# drag the point at (75, 40) to screen (322, 203): canvas (80.5, 50.75)
lpress 300 160
lmove 322 203
lrelease 322 203
points
# the view moves, and the canvas point under a click with it
pan 20 -40
rclick 40 40
points
zoom fit
zoom 1
rclick 300 250
points
# an edit, a zoom and a pan: each repaints once
repaints
zoom 0.0625 200 150
pan 3 4
repaints
