// The app's sounds through Web Audio: the click and the chime at a rest's end. Browsers let a page
// make sound only after a user's gesture, so the first press unlocks it; after ten silent seconds
// the audio context sleeps, as the window closes its sound device, and wakes at the next sound.
const sleepAfterMs = 10000;

export class Sound {
  // files: the file of each sound, by the app's name for it.
  constructor(files) {
    this.files = files;
    this.context = null;
    this.bytes = null;
    this.buffers = new Map();
    this.sleepTimer = 0;
  }

  // Fetches the sounds' files early, so the first click has them ready.
  prefetch() {
    this.bytes ??= new Map(Object.entries(this.files).map(([name, file]) => [name,
      fetch(file).then((response) => (response.ok ? response.arrayBuffer() : null)).catch(() => null)]));
  }

  // Called in the handler of every press: the one place where a page may start its audio.
  unlock() {
    if (this.context) {
      return;
    }
    const AudioContext = window.AudioContext ?? window.webkitAudioContext;
    if (!AudioContext) {
      return;
    }
    this.context = new AudioContext();
    this.context.resume?.();
    this.prefetch();
    for (const [name, bytes] of this.bytes) {
      bytes
        .then((fetched) => (fetched ? this.context.decodeAudioData(fetched) : null))
        .then((buffer) => {
          if (buffer) {
            this.buffers.set(name, buffer);
          }
        })
        .catch(() => {});
    }
  }

  play(name) {
    const buffer = this.buffers.get(name);
    if (!this.context || !buffer) {
      return;
    }
    if (this.context.state !== 'running') {
      this.context.resume().catch(() => {});
    }
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.context.destination);
    source.start();
    clearTimeout(this.sleepTimer);
    this.sleepTimer = setTimeout(() => this.context.suspend().catch(() => {}), sleepAfterMs);
  }
}
