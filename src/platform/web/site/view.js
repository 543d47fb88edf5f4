// Where the 640 x 960 canvas lies in the viewport's device pixels: the largest that fits with its
// aspect ratio kept and room below it for a strip `below` pixels high, the two centred together,
// the rest letterbox; every length placed on whole device pixels.
export const canvasWidth = 640;
export const canvasHeight = 960;

export function fit(width, height, below = 0) {
  const room = Math.max(1, height - below);
  const scale = Math.min(width / canvasWidth, room / canvasHeight);
  const pixelWidth = Math.max(1, Math.round(canvasWidth * scale));
  const pixelHeight = Math.max(1, Math.round(canvasHeight * scale));
  return {
    scale,
    width: pixelWidth,
    height: pixelHeight,
    originX: Math.floor((width - pixelWidth) / 2),
    originY: Math.max(0, Math.floor((height - pixelHeight - below) / 2)),
  };
}

// A length in canvas units as whole device pixels.
export function pixels(view, units) {
  return Math.round(units * view.scale);
}

// The canvas point under a position given as a fraction of the canvas element's box, or null
// where it lies outside the canvas.
export function canvasPoint(fractionX, fractionY) {
  const x = Math.floor(fractionX * canvasWidth);
  const y = Math.floor(fractionY * canvasHeight);
  if (!(x >= 0 && x < canvasWidth && y >= 0 && y < canvasHeight)) {
    return null;
  }
  return { x, y };
}
