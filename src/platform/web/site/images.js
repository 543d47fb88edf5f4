// The app's images: SVGs, their texts outlined. Each frame is made once at its exact size in
// device pixels, the vector drawn at that size, and is then drawn unscaled on whole pixels, as the
// window draws its PNGs.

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
  // files: the fetches already under way, by file name; pictures: pictures loading, by file name.
  constructor(base, onReady = () => {}, files = new Map(), pictures = new Map()) {
    this.base = base;
    this.onReady = onReady;
    this.table = [];
    this.files = files;
    this.pictures = pictures;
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

  // Starts fetching the files of the named frames ("spr_icon_0"), to have them at hand.
  prefetch(stems) {
    for (const stem of stems) {
      this.fetch(this.fileFor(stem));
    }
  }

  // Starts loading the named frames as pictures, which the first frame draws as they are: a small
  // picture decoded where it is first drawn is on the canvas sooner than one decoded elsewhere.
  preload(stems) {
    for (const stem of stems) {
      const file = this.fileFor(stem);
      const picture = new Image();
      this.pictures.set(file, new Promise((resolve, reject) => {
        picture.onload = () => resolve(picture);
        picture.onerror = reject;
      }));
      picture.src = file;
    }
  }

  prefetchAll() {
    this.table.forEach((art, id) => {
      for (let frame = 0; frame < art.frames; ++frame) {
        this.fetch(this.fileFor(this.stem(id, frame)));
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

  // The frame ready to draw, or null while it is being made (onReady is called once it is); an
  // image whose file is missing or broken is drawn as nothing.
  frame(id, frameNumber, now) {
    const key = id * 64 + frameNumber;
    let made = this.frames.get(key);
    if (!made) {
      made = { bitmap: null, failed: false, lastUsed: now };
      this.frames.set(key, made);
      this.make(id, frameNumber, made);
    }
    made.lastUsed = now;
    return made;
  }

  async make(id, frameNumber, made) {
    const art = this.table[id];
    const scale = this.scale;
    const width = Math.max(1, Math.round(art.width * scale));
    const height = Math.max(1, Math.round(art.height * scale));
    try {
      const file = this.fileFor(this.stem(id, frameNumber));
      const loaded = this.pictures.get(file);
      this.pictures.delete(file);
      const picture = await (loaded ?? this.fetch(file).then(pictureOf));
      made.bitmap = await rasterised(picture, width, height);
    } catch {
      made.failed = true;
    }
    if (scale === this.scale) {
      this.onReady();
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
