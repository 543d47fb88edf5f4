// The line metrics the window's text renderer gives the app's two faces, DejaVu Sans and DejaVu
// Sans Bold (subset to the characters the app shows, and loaded as the page starts), so a text
// stands where it stands there.
const family = 'CorelynSans';

// DejaVu's ascender and line height in font units of its 2048-unit em (its "hhea" table). The
// window rounds both up to whole pixels at the font's pixel size, and so does the page.
const ascender = 1901 / 2048;
const lineHeight = 2384 / 2048;

// One of the app's fonts at a pixel size: what a 2D context is set to, and where lines stand.
export function fontAt(bold, pixelSize) {
  return {
    css: `${bold ? 700 : 400} ${pixelSize}px ${family}`,
    ascent: Math.ceil(pixelSize * ascender),
    skip: Math.ceil(pixelSize * lineHeight),
  };
}
