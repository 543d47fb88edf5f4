// Draws a picture from the drawing steps the build made of its SVG (tools/vector_art.py), at any
// size and at once: the first frame's pictures come this way, with nothing to fetch or decode.

function paintOf(context, paint) {
  if (typeof paint === 'string') {
    return paint;
  }
  const [, x1, y1, x2, y2, stops] = paint;
  const gradient = context.createLinearGradient(x1, y1, x2, y2);
  for (const [offset, colour] of stops) {
    gradient.addColorStop(offset, colour);
  }
  return gradient;
}

const draw = {
  save: (c) => c.save(),
  restore: (c) => c.restore(),
  transform: (c, a, b, cc, d, e, f) => c.transform(a, b, cc, d, e, f),
  clip: (c, path) => c.clip(new Path2D(path)),
  fill(c, path, paint, alpha, rule) {
    c.globalAlpha = alpha;
    c.fillStyle = paintOf(c, paint);
    c.fill(new Path2D(path), rule);
  },
  stroke(c, path, paint, alpha, width, cap, join, dashes) {
    c.globalAlpha = alpha;
    c.strokeStyle = paintOf(c, paint);
    c.lineWidth = width;
    c.lineCap = cap;
    c.lineJoin = join;
    c.setLineDash(dashes);
    c.stroke(new Path2D(path));
  },
};

// Draws the picture over the box of width x height device pixels at (x, y), leaving the context's
// state as it was.
export function drawArt(context, art, x, y, width, height) {
  context.save();
  context.translate(x, y);
  context.scale(width / art.width, height / art.height);
  for (const [name, ...args] of art.steps) {
    draw[name](context, ...args);
  }
  context.restore();
}
