// The bytes the page carries inside itself as base64 text: the module and the fonts, so the page
// starts from a single response. Where the browser decodes base64 itself they are had at once, and
// the app starts in the same task the page is read in; elsewhere they come a moment later.

// The bytes of the element with that id, which then goes: a Uint8Array, or a promise of one.
export function carried(id) {
  const element = document.getElementById(id);
  const text = element.textContent.trim();
  element.remove();
  if (Uint8Array.fromBase64) {
    return Uint8Array.fromBase64(text);
  }
  return fetch(`data:application/octet-stream;base64,${text}`)
    .then((response) => response.arrayBuffer())
    .then((buffer) => new Uint8Array(buffer));
}

// Calls use with the value, at once where it is had, else once the promise gives it.
export function whenHad(value, use) {
  return value instanceof Promise ? value.then(use) : use(value);
}

// The module compiled: at once where the bytes are had, since a small module compiles in a blink.
export function compiled(bytes) {
  return whenHad(bytes, (had) => (had.length < (1 << 22) ? new WebAssembly.Module(had) : WebAssembly.compile(had)));
}

// The app's two faces, ready for the canvas and the page's dialog alike. A face made from its bytes
// is ready as soon as it is made.
export function loadFaces(family, faces) {
  return faces.map(([id, weight]) => whenHad(carried(id), (bytes) => {
    const face = new FontFace(family, bytes, { weight });
    document.fonts.add(face);
    return face.status === 'loaded' ? face : face.load();
  }));
}
