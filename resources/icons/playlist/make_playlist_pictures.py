#!/usr/bin/env python3
"""Writes the playlist window's button pictures as SVG files named by number.

Each button is a 32 x 20 picture: its glyph on a raised light-grey face
(id + 1000, up), on a sunken face shifted one pixel down and right
(id + 3000, held down) and on the raised face with a dotted focus frame
(id + 4000, with the keyboard focus). The default look draws the face with
the desktop's style and only the glyph (id + 9000), its dark strokes written as
"currentColor" for the program to fill in with the palette's button text.
Run it again after changing a glyph.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

GLYPHS = {
    # Save: a floppy disk with its shutter and label
    400: ('<path d="M9.5 3.5 H21 L23.5 6 V16.5 H9.5 Z" fill="#1c3c9c" stroke="#000"/>'
          '<rect x="12" y="3.5" width="8" height="4.5" fill="#e8e8e8" stroke="#000" stroke-width="0.6"/>'
          '<rect x="17" y="4.3" width="2" height="3" fill="#1c3c9c"/>'
          '<rect x="11.5" y="10.5" width="10" height="6" fill="#fff" stroke="#000" stroke-width="0.6"/>'
          '<path d="M13 12.5 H20 M13 14.5 H20" stroke="#a00000" stroke-width="0.6"/>'),
    # Play: a green triangle
    401: '<path d="M11.5 3.5 L22.5 10 L11.5 16.5 Z" fill="#10b010" stroke="#005000"/>',
    # Stop: a black square
    402: '<rect x="10.5" y="4.5" width="11" height="11" fill="#101010" stroke="#000"/>',
    # Next: a double arrow up to a bar
    403: ('<path d="M7.5 4.5 L13.5 10 L7.5 15.5 Z M13.5 4.5 L19.5 10 L13.5 15.5 Z" fill="#202020"/>'
          '<rect x="20.5" y="4.5" width="3" height="11" fill="#202020"/>'),
    # Insert segment: a red insertion mark between two bars
    404: ('<rect x="5.5" y="5.5" width="8" height="9" fill="#7890b0" stroke="#000"/>'
          '<rect x="18.5" y="5.5" width="8" height="9" fill="#7890b0" stroke="#000"/>'
          '<path d="M16 2.5 V17.5 M14 2.5 H18 M14 17.5 H18" stroke="#d00000" stroke-width="1.4"/>'),
    # Insert pause: a speech bubble with a sleeping Z Z
    405: ('<path d="M5.5 2.5 H26.5 V12.5 H15 L10 17 V12.5 H5.5 Z" fill="#fffff0" stroke="#000"/>'
          '<path d="M9 5 H13 L9 10 H13 M17 6.5 H20 L17 10 H20" fill="none" stroke="#000060" stroke-width="1.2"/>'),
    # Insert key wait: a key cap with its letter
    406: ('<path d="M7.5 3.5 H24.5 L26.5 16.5 H5.5 Z" fill="#d8d8d8" stroke="#000"/>'
          '<rect x="9.5" y="5.5" width="13" height="7" fill="#f8f8f8" stroke="#808080"/>'
          '<path d="M13.5 11 L16 6.5 L18.5 11 M14.4 9.4 H17.6" fill="none" stroke="#000" stroke-width="0.9"/>'),
    # Delete: scissors
    407: ('<circle cx="11" cy="14" r="2.6" fill="none" stroke="#a00000" stroke-width="1.3"/>'
          '<circle cx="21" cy="14" r="2.6" fill="none" stroke="#a00000" stroke-width="1.3"/>'
          '<path d="M12.7 12 L20.5 2.5 M19.3 12 L11.5 2.5" stroke="#303030" stroke-width="1.3"/>'
          '<circle cx="16" cy="7.6" r="0.7" fill="#000"/>'),
}


def face(sunken):
    light, dark = ('#808080', '#ffffff') if sunken else ('#ffffff', '#808080')
    return ('<rect width="32" height="20" fill="#c0c0c0"/>'
            f'<path d="M0.5 19.5 V0.5 H31.5" stroke="{light}" fill="none"/>'
            f'<path d="M0.5 19.5 H31.5 V0.5" stroke="{dark}" fill="none"/>'
            f'<path d="M1.5 18.5 V1.5 H30.5" stroke="{light}" fill="none" stroke-opacity="0.5"/>'
            f'<path d="M1.5 18.5 H30.5 V1.5" stroke="{dark}" fill="none" stroke-opacity="0.5"/>')


def picture(glyph, sunken=False, focused=False):
    shift = ' transform="translate(1 1)"' if sunken else ''
    focus = ('<rect x="3.5" y="3.5" width="25" height="13" fill="none" stroke="#000" '
             'stroke-dasharray="1 1"/>') if focused else ''
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="20" viewBox="0 0 32 20">'
            f'{face(sunken)}<g{shift}>{glyph}</g>{focus}</svg>\n')


INKS = ('"#000"', '"#101010"', '"#202020"', '"#303030"', '"#000060"')


def glyph_picture(glyph):
    for ink in INKS:
        glyph = glyph.replace(ink, '"currentColor"')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="20" viewBox="0 0 32 20">'
            f'{glyph}</svg>\n')


def write(number, text):
    with open(os.path.join(HERE, f'{number}.svg'), 'w') as f:
        f.write(text)


files = []
for button, glyph in GLYPHS.items():
    for offset, text in ((1000, picture(glyph)), (3000, picture(glyph, sunken=True)),
                         (4000, picture(glyph, focused=True)), (9000, glyph_picture(glyph))):
        write(button + offset, text)
        files.append(f'{button + offset}.svg')

with open(os.path.join(HERE, 'playlist_pictures.qrc'), 'w') as f:
    f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/playlist">\n')
    for name in sorted(files):
        f.write(f'    <file>{name}</file>\n')
    f.write('  </qresource>\n</RCC>\n')
