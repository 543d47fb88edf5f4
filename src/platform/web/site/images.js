// The app's images: SVGs, their texts outlined, and for the first frame's pictures the same SVGs
// as drawing steps, which the page carries. A frame from a file is made once at its exact size in
// device pixels, the vector drawn at that size; one from steps is drawn at that size wherever it is
// drawn. Either stands on whole pixels, as the window draws its PNGs.
import { drawArt } from './vector_art.js';

// A frame not drawn for this long gives its pixels back; coming back to a screen decodes a few
// small files again, which is cheaper than holding every tutorial picture at the screen's scale.
const unusedLifetimeMs = 10000;

// A picture of the fetched file; the type is set here, since a server may not know SVG's.
async function pictureOf(blob) {
  const address = URL.createObjectURL(new Blob([blob], { type: 'image/svg+xml' }));
  try {
    const picture = new Image();
    picture.src = address;
    await picture.decode();
    return picture;
  } finally {
    URL.revokeObjectURL(address);
  }
}

// The vector drawn at exactly width x height, as a bitmap: a canvas a frame would hold on to
// instead costs the page a drawing surface for every picture.
function rasterised(picture, width, height) {
  const drawn = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(width, height)
    : Object.assign(document.createElement('canvas'), { width, height });
  drawn.getContext('2d').drawImage(picture, 0, 0, width, height);
  return drawn.transferToImageBitmap ? drawn.transferToImageBitmap() : createImageBitmap(drawn);
}

export class Images {
  // files: the fetches already under way, by file name; art: drawing steps, by frame name
  // ("spr_icon_0").
  constructor(base, onReady = () => {}, files = new Map(), art = new Map()) {
    this.base = base;
    this.onReady = onReady;
    this.table = [];
    this.files = files;
    this.art = art;
    this.frames = new Map();
    this.scale = 0;
  }

  define(id, name, frames, width, height) {
    this.table[id] = { name, frames, width, height };
  }

  fileFor(stem) {
    return `${this.base}${stem}.svg`;
  }

  stem(id, frame) {
    const art = this.table[id];
    return art.frames > 1 ? `${art.name}_${frame}` : art.name;
  }

  // The files of every frame the page has no drawing steps for.
  prefetchAll() {
    this.table.forEach((art, id) => {
      for (let frame = 0; frame < art.frames; ++frame) {
        const stem = this.stem(id, frame);
        if (!this.art.has(stem)) {
          this.fetch(this.fileFor(stem));
        }
      }
    });
  }

  fetch(file) {
    let blob = this.files.get(file);
    if (!blob) {
      blob = fetch(file).then((response) => (response.ok ? response.blob() : null)).catch(() => null);
      this.files.set(file, blob);
    }
    return blob;
  }

  // Frames made at another scale are of no more use once the scale changes.
  setScale(scale) {
    if (scale === this.scale) {
      return;
    }
    for (const made of this.frames.values()) {
      made.bitmap?.close?.();
    }
    this.frames.clear();
    this.scale = scale;
  }

  // The frame, ready to draw once it has its bitmap or its drawing steps (onReady is called when a
  // bitmap comes); an image whose file is missing or broken is drawn as nothing.
  frame(id, frameNumber, now) {
    const key = id * 64 + frameNumber;
    let made = this.frames.get(key);
    if (!made) {
      made = { bitmap: null, art: null, failed: false, lastUsed: now };
      this.frames.set(key, made);
      this.make(id, frameNumber, made);
    }
    made.lastUsed = now;
    return made;
  }

  // The frame's size in device pixels at the current scale.
  size(id) {
    const art = this.table[id];
    return [Math.max(1, Math.round(art.width * this.scale)), Math.max(1, Math.round(art.height * this.scale))];
  }

  // Ready at once from drawing steps; from a file, once it is fetched and decoded.
  make(id, frameNumber, made) {
    const stem = this.stem(id, frameNumber);
    made.art = this.art.get(stem) ?? null;
    if (!made.art) {
      this.load(this.fileFor(stem), ...this.size(id), made);
    }
  }

  async load(file, width, height, made) {
    const scale = this.scale;
    try {
      const picture = await this.fetch(file).then(pictureOf);
      made.bitmap = await rasterised(picture, width, height);
    } catch {
      made.failed = true;
    }
    if (scale === this.scale) {
      this.onReady();
    }
  }

  // Whether the frame can be drawn: made, or known to be drawn as nothing.
  ready(made) {
    return Boolean(made.bitmap || made.art || made.failed);
  }

  // Draws a ready frame with its top left corner at (x, y) in device pixels.
  draw(context, id, made, x, y) {
    if (made.bitmap) {
      context.drawImage(made.bitmap, x, y);
    } else if (made.art) {
      drawArt(context, made.art, x, y, ...this.size(id));
    }
  }

  evictUnused(now) {
    for (const [key, made] of this.frames) {
      if (made.bitmap && now - made.lastUsed > unusedLifetimeMs) {
        made.bitmap.close?.();
        this.frames.delete(key);
      }
    }
  }
}
