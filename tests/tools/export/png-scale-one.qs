# A PNG at one pixel per unit is the canvas: the same file as "render".
size 203 151
rclick 20 30
rclick 120 20
rclick 150 100
rclick 40 90
command ID_SCHEME_SP4
preview sp4 2
comb on
export export.png 1
render canvas.png
