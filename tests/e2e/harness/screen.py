"""Screenshots as pixels that a test can read."""
import subprocess


class Image:
    """An RGB picture: IMAGE.pixel(x, y) -> (r, g, b), top-left origin."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self._rgb = rgb

    @classmethod
    def capture(cls, display, window="root"):
        """Takes what the screen shows of WINDOW (an X window id or "root")."""
        ppm = subprocess.run(["import", "-silent", "-window", str(window), "-depth", "8", "ppm:-"],
                             env={"DISPLAY": display.name, "PATH": "/usr/bin:/bin"},
                             capture_output=True, timeout=30, check=True).stdout
        return cls.from_ppm(ppm)

    @classmethod
    def from_ppm(cls, data):
        fields, pos = [], 0
        while len(fields) < 4:  # magic, width, height, maximum value
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("expected an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, data[pos + 1:pos + 1 + width * height * 3])

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self._rgb[at:at + 3])

    def crop(self, x, y, width, height):
        """The part of the picture with its top-left corner at (X, Y)."""
        rows = (self._rgb[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
                for row in range(height))
        return Image(width, height, b"".join(rows))

    def text(self, scale=3):
        """The lines of text in the picture, read by OCR (tesseract) at SCALE times the size."""
        read = self._ocr(scale)
        return [line.strip() for line in read.splitlines() if line.strip()]

    def words(self, scale=3):
        """The words read by OCR, each as (text, x, y) with (X, Y) its centre in the picture."""
        found = []
        for row in self._ocr(scale, "tsv").splitlines()[1:]:
            fields = row.split("\t")
            if len(fields) == 12 and fields[11].strip():
                left, top, width, height = (int(n) for n in fields[6:10])
                found.append((fields[11].strip(), (left + width // 2) // scale,
                              (top + height // 2) // scale))
        return found

    def _ocr(self, scale, *config):
        header = f"P6\n{self.width} {self.height}\n255\n".encode()
        larger = subprocess.run(["convert", "ppm:-", "-resize", f"{scale * 100}%", "png:-"],
                                input=header + self._rgb, capture_output=True, check=True,
                                timeout=30).stdout
        return subprocess.run(["tesseract", "stdin", "stdout", *config], input=larger,
                              capture_output=True, check=True, timeout=60).stdout.decode()

    def colours(self):
        """The set of distinct colours in the picture."""
        rgb = self._rgb
        return {rgb[i:i + 3] for i in range(0, len(rgb), 3)}

    def save(self, path):
        """Writes the picture as PNG (or another format ImageMagick knows from PATH)."""
        header = f"P6\n{self.width} {self.height}\n255\n".encode()
        subprocess.run(["convert", "ppm:-", str(path)], input=header + self._rgb, check=True,
                       timeout=30)
        return path


def close_to(colour, expected, tolerance=8):
    """Whether two (r, g, b) colours differ by at most TOLERANCE in each channel."""
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))
