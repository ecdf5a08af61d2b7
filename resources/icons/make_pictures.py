#!/usr/bin/env python3
"""Writes the button pictures of resources/icons as SVG files named by number.

Toolbar and playlist buttons are 32 x 20 pictures: the glyph on a raised
light-grey face (id + 1000, normal or up), on a sunken face one pixel lower
right (id + 3000, pressed or down) and, for the toggles, on a darker sunken
face (id + 7000, while being pressed). The save dialog's buttons 800 and 801
are 64 x 40 and also have a focused variant (id + 5000).
The default look draws the button face with the desktop's style and only the
glyph from a picture of its own (id + 9000), whose dark strokes are written
as "currentColor" for the program to fill in with the palette's button text.
Run it again after changing a glyph: python3 make_pictures.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

GLYPHS = {
    # sample-window toolbar
    200: '<circle cx="16" cy="10" r="5.5" fill="#d00000" stroke="#600000"/>',
    201: '<path d="M12 4 L22 10 L12 16 Z" fill="#00a000" stroke="#004000"/>',
    202: '<rect x="11" y="5" width="10" height="10" fill="#000"/>',
    203: ('<circle cx="11" cy="14" r="2.5" fill="none" stroke="#000" stroke-width="1.2"/>'
          '<circle cx="21" cy="14" r="2.5" fill="none" stroke="#000" stroke-width="1.2"/>'
          '<path d="M12.5 12 L20 3 M19.5 12 L12 3" stroke="#000" stroke-width="1.2"/>'),
    204: ('<rect x="9" y="3" width="9" height="11" fill="#fff" stroke="#000"/>'
          '<rect x="14" y="6" width="9" height="11" fill="#fff" stroke="#000"/>'
          '<path d="M16 9 H21 M16 11 H21 M16 13 H21" stroke="#000080"/>'),
    205: ('<rect x="9" y="4" width="12" height="14" fill="#a06000" stroke="#000"/>'
          '<rect x="12" y="2.5" width="6" height="3" fill="#808080" stroke="#000"/>'
          '<rect x="15" y="8" width="9" height="10" fill="#fff" stroke="#000"/>'
          '<path d="M17 11 H22 M17 13 H22 M17 15 H22" stroke="#000080"/>'),
    206: ('<circle cx="14" cy="8.5" r="4.5" fill="#e0f0ff" stroke="#000" stroke-width="1.5"/>'
          '<path d="M17.5 12 L22 16.5" stroke="#000" stroke-width="2.5"/>'
          '<path d="M12 8.5 H16 M14 6.5 V10.5" stroke="#000"/>'),
    207: ('<path d="M6 4 V16 M26 4 V16" stroke="#000" stroke-width="1.5"/>'
          '<path d="M8 10 H24 M8 10 L11 7 M8 10 L11 13 M24 10 L21 7 M24 10 L21 13" '
          'stroke="#000080" stroke-width="1.3" fill="none"/>'),
    208: ('<path d="M22 14 A6 6 0 1 0 12 7" fill="none" stroke="#000080" stroke-width="1.6"/>'
          '<path d="M9 4 L12 8.5 L15 4.5 Z" fill="#000080"/>'),
    209: ('<path d="M5 10 Q8 3 11 10 T17 10" fill="none" stroke="#008000" stroke-width="1.3"/>'
          '<text x="19" y="15" font-family="sans-serif" font-size="11" font-weight="bold">L</text>'),
    210: ('<path d="M5 10 Q8 3 11 10 T17 10" fill="none" stroke="#800000" stroke-width="1.3"/>'
          '<text x="19" y="15" font-family="sans-serif" font-size="11" font-weight="bold">R</text>'),
    # playlist window
    400: ('<rect x="9" y="3" width="14" height="14" fill="#202080" stroke="#000"/>'
          '<rect x="12" y="3" width="8" height="5" fill="#d0d0d0"/>'
          '<rect x="11" y="11" width="10" height="6" fill="#fff"/>'),
    401: '<path d="M12 4 L22 10 L12 16 Z" fill="#00a000" stroke="#004000"/>',
    402: '<rect x="11" y="5" width="10" height="10" fill="#000"/>',
    403: ('<path d="M8 5 L14 10 L8 15 Z M14 5 L20 10 L14 15 Z" fill="#000"/>'
          '<rect x="21" y="5" width="2.5" height="10" fill="#000"/>'),
    404: ('<rect x="6" y="6" width="7" height="8" fill="#808080" stroke="#000"/>'
          '<rect x="19" y="6" width="7" height="8" fill="#808080" stroke="#000"/>'
          '<path d="M16 3 V17 M14 3 H18 M14 17 H18" stroke="#d00000" stroke-width="1.3"/>'),
    405: ('<path d="M5 3 H26 V13 H14 L9 17 V13 H5 Z" fill="#fff" stroke="#000"/>'
          '<text x="9" y="11.5" font-family="sans-serif" font-size="7" font-weight="bold">Z z</text>'),
    406: ('<path d="M8 4 H24 L26 16 H6 Z" fill="#e0e0e0" stroke="#000"/>'
          '<rect x="10" y="6" width="12" height="7" fill="#fff" stroke="#808080"/>'
          '<text x="13.5" y="12" font-family="sans-serif" font-size="6">A</text>'),
    407: ('<circle cx="11" cy="14" r="2.5" fill="none" stroke="#000" stroke-width="1.2"/>'
          '<circle cx="21" cy="14" r="2.5" fill="none" stroke="#000" stroke-width="1.2"/>'
          '<path d="M12.5 12 L20 3 M19.5 12 L12 3" stroke="#000" stroke-width="1.2"/>'),
}

TOGGLES = (206, 209, 210)

# buttons of "SAVEPLDIALOG": 800 "Audio", 801 "List", 64 x 40
DIALOG_GLYPHS = {
    800: ('<path d="M8 20 Q14 6 20 20 T32 20" fill="none" stroke="#008000" stroke-width="2"/>'
          '<text x="36" y="25" font-family="sans-serif" font-size="11">Audio</text>'),
    801: ('<path d="M8 11 H26 M8 17 H26 M8 23 H26 M8 29 H26" stroke="#000080" stroke-width="2"/>'
          '<text x="34" y="25" font-family="sans-serif" font-size="11">List</text>'),
}


def face(width, height, sunken, shade):
    light, dark = ('#808080', '#ffffff') if sunken else ('#ffffff', '#808080')
    w, h = width, height
    return (f'<rect width="{w}" height="{h}" fill="{shade}"/>'
            f'<path d="M0.5 {h - 0.5} V0.5 H{w - 0.5}" stroke="{light}" fill="none"/>'
            f'<path d="M1.5 {h - 1.5} V1.5 H{w - 1.5}" stroke="{light}" fill="none" stroke-opacity="0.6"/>'
            f'<path d="M0.5 {h - 0.5} H{w - 0.5} V0.5" stroke="{dark}" fill="none"/>'
            f'<path d="M1.5 {h - 1.5} H{w - 1.5} V1.5" stroke="{dark}" fill="none" stroke-opacity="0.6"/>')


def picture(width, height, glyph, sunken=False, shade='#c0c0c0', focused=False):
    shift = ' transform="translate(1 1)"' if sunken else ''
    focus = (f'<rect x="4.5" y="4.5" width="{width - 9}" height="{height - 9}" fill="none" '
             'stroke="#000" stroke-dasharray="1 1"/>') if focused else ''
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{face(width, height, sunken, shade)}<g{shift}>{glyph}</g>{focus}</svg>\n')


INKS = ('"#000"', '"#000080"')


def glyph_picture(width, height, glyph):
    for ink in INKS:
        glyph = glyph.replace(ink, '"currentColor"')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{glyph}</svg>\n')


def write(number, text):
    with open(os.path.join(HERE, f'{number}.svg'), 'w') as f:
        f.write(text)


for button, glyph in GLYPHS.items():
    write(1000 + button, picture(32, 20, glyph))
    write(3000 + button, picture(32, 20, glyph, sunken=True, shade='#b4b4b4' if button in TOGGLES else '#c0c0c0'))
    if button in TOGGLES:
        write(7000 + button, picture(32, 20, glyph, sunken=True, shade='#909090'))
    if button < 400:
        write(9000 + button, glyph_picture(32, 20, glyph))

for button, glyph in DIALOG_GLYPHS.items():
    write(1000 + button, picture(64, 40, glyph))
    write(3000 + button, picture(64, 40, glyph, sunken=True))
    write(5000 + button, picture(64, 40, glyph, focused=True))
