# The preview and the comb on through mouse edits: the retained frame after
# partial redraws of both must equal fresh paints.
size 320 240
rclick 60 60
rclick 160 40
rclick 260 70
rclick 270 180
rclick 150 200
rclick 50 170
# A click on the first point adds a copy of it: the polygon closes.
rclick 60 60
preview butterfly 3
comb on
render closed.png
lpress 260 70
lmove 264 74
lmove 268 77
lrelease 268 77
render dragged.png
# Into the segment from (270, 180) to (150, 200).
rclick 210 190
render inserted.png
preview sp4 2
lpress 150 200
lmove 150 210
lrelease 150 210
render sp4.png
preview none
lpress 160 40
lmove 165 30
lrelease 165 30
render comb-only.png
# The comb steered: longer and sparser teeth, kept through a drag.
comb longer
comb sparser
lpress 165 30
lmove 170 36
lrelease 170 36
render comb-steered.png
comb fit
comb denser
comb shorter
lpress 170 36
lmove 166 31
lrelease 166 31
render comb-refitted.png
comb off
preview sp3 4
command ID_TOGGLE_RIGHT_MODE
rclick 50 170
command ID_TOGGLE_RIGHT_MODE
render deleted.png
frames
