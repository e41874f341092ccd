"""Screenshots of an X display read as terminal cells.

A picture is the display's root window as ImageMagick's `import` gives it
(PPM). The shell's picture has a red mark in its first and in its last cell;
from the two the cells' size and place follow, and every later picture is
read cell by cell with them: the colour most of a cell's pixels have is its
background, and the pixels far from it are its ink.
"""

import collections
import subprocess

FAR = 60  # summed RGB difference that counts as another colour


def distance(a, b):
    return abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2])


def is_red(p):
    return p[0] - max(p[1], p[2]) > 60


class Picture:
    def __init__(self, data):
        magic, width, height, depth, pixels = data.split(maxsplit=4)
        if magic != b"P6" or depth != b"255":
            raise ValueError("not an 8-bit PPM picture")
        self.width, self.height = int(width), int(height)
        self.pixels = pixels
        self.data = data

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def save_png(self, path):
        subprocess.run(["convert", "ppm:-", path], input=self.data, check=True, timeout=30)


def take(display):
    data = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"],
                          capture_output=True, check=True, timeout=30).stdout
    return Picture(data)


class Cells:
    """Where the cells of a terminal lie on the display."""

    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def __repr__(self):
        return f"cells of {self.width} x {self.height} px from ({self.x}, {self.y})"

    @staticmethod
    def find(picture, rows, columns):
        """From the red marks in cell (1, 1) and cell (rows, columns), or None."""
        def first_red(ys, xs):
            for y in ys:
                for x in xs:
                    if is_red(picture.pixel(x, y)):
                        return x, y
            return None
        # Marks are wider than two pixels: every other column is enough.
        top_left = first_red(range(picture.height), range(0, picture.width, 2))
        bottom_right = first_red(range(picture.height - 1, -1, -1),
                                 range(picture.width - 1, -1, -2))
        if top_left is None:
            return None
        (left, top), (right, bottom) = top_left, bottom_right
        while left > 0 and is_red(picture.pixel(left - 1, top)):
            left -= 1
        while right + 1 < picture.width and is_red(picture.pixel(right + 1, bottom)):
            right += 1
        width = height = 0
        while is_red(picture.pixel(left + width, top)):
            width += 1
        while is_red(picture.pixel(left, top + height)):
            height += 1
        if (right - left + 1, bottom - top + 1) != (columns * width, rows * height):
            return None
        return Cells(left, top, width, height)

    def moved(self, rows):
        """The same cells rows further down (up when negative)."""
        return Cells(self.x, self.y + rows * self.height, self.width, self.height)

    def pixels(self, picture, row, column):
        x0 = self.x + (column - 1) * self.width
        y0 = self.y + (row - 1) * self.height
        return [picture.pixel(x, y) for y in range(y0, y0 + self.height)
                for x in range(x0, x0 + self.width)]

    def background(self, picture, row, column):
        return collections.Counter(self.pixels(picture, row, column)).most_common(1)[0][0]

    def ink(self, picture, row, column):
        """How many pixels of the cell stand out from its background."""
        pixels = self.pixels(picture, row, column)
        ground = collections.Counter(pixels).most_common(1)[0][0]
        return sum(distance(p, ground) > FAR for p in pixels)

    def changed(self, one, other, row, column):
        """How many pixels of the cell differ between two pictures."""
        return sum(distance(a, b) > FAR for a, b in
                   zip(self.pixels(one, row, column), self.pixels(other, row, column)))

    def text_mismatch(self, picture, row, column, text):
        """The places where text's ink pattern is not on the picture: a
        visible character needs ink, a blank must have none."""
        wrong = []
        for i, ch in enumerate(text):
            ink = self.ink(picture, row, column + i)
            if (ch != " ") != (ink > 0):
                wrong.append(f"({row},{column + i}) {ch!r} ink {ink}")
        return wrong

    def shows(self, picture, row, column, text):
        return not self.text_mismatch(picture, row, column, text)

    def area(self, picture, rows, columns):
        """Every pixel of the text area, for comparing two pictures."""
        return [picture.pixels[3 * (y * picture.width + self.x):
                               3 * (y * picture.width + self.x + columns * self.width)]
                for y in range(self.y, self.y + rows * self.height)]
