// The click through Web Audio. Browsers let a page make sound only after a user's gesture, so the
// first press unlocks it; after ten silent seconds the audio context sleeps, as the window closes
// its sound device, and wakes again at the next click.
const sleepAfterMs = 10000;

export class Sound {
  constructor(file) {
    this.file = file;
    this.context = null;
    this.buffer = null;
    this.bytes = null;
    this.sleepTimer = 0;
  }

  // Fetches the sound's file early, so the first click has it ready.
  prefetch() {
    this.bytes ??= fetch(this.file).then((response) => (response.ok ? response.arrayBuffer() : null))
      .catch(() => null);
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
    this.bytes
      .then((bytes) => (bytes ? this.context.decodeAudioData(bytes) : null))
      .then((buffer) => {
        this.buffer = buffer;
      })
      .catch(() => {});
  }

  click() {
    if (!this.context || !this.buffer) {
      return;
    }
    if (this.context.state !== 'running') {
      this.context.resume().catch(() => {});
    }
    const source = this.context.createBufferSource();
    source.buffer = this.buffer;
    source.connect(this.context.destination);
    source.start();
    clearTimeout(this.sleepTimer);
    this.sleepTimer = setTimeout(() => this.context.suspend().catch(() => {}), sleepAfterMs);
  }
}
