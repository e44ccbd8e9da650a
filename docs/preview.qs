# Draws docs/preview.png, the manual's picture of the preview and the comb:
#   build/release/tools/quorv-script docs/preview.qs
# (run from the top folder). A closed control polygon of seven points, its
# preview after four "sp4" presses and the curvature comb of that preview.
size 500 400
rclick 90 120
rclick 220 60
rclick 400 90
rclick 430 230
rclick 300 330
rclick 170 300
rclick 120 220
rclick 91 121
preview sp4 4
comb on
render docs/preview.png
