// Keeps the app at exactly 30 frames a second of real time. Each animation frame runs the frames
// that fell due since the last one; while the tab is hidden or the phone locked the browser sends
// no animation frames, and on return the missed frames run at once, the app drawing only the last.
export const framesPerSecond = 30;

export class FrameLoop {
  // advance(n) runs n frames.
  constructor(advance) {
    this.advance = advance;
    this.origin = 0;
    this.run = 0;
    this.stopped = false;
    this.tick = (now) => {
      if (this.stopped) {
        return;
      }
      this.runDue(now);
      requestAnimationFrame(this.tick);
    };
  }

  // No frame runs after this.
  stop() {
    this.stopped = true;
  }

  // Runs the launch frame at once and the rest on animation frames.
  start() {
    this.origin = performance.now();
    this.runDue(this.origin);
    requestAnimationFrame(this.tick);
  }

  // Frame k (from 1) falls due (k - 1) periods after the start. Counting from the start rather than
  // adding up periods keeps rounding from ever gaining or losing a frame.
  runDue(now) {
    const due = Math.floor(((now - this.origin) * framesPerSecond) / 1000 + 1e-6) + 1;
    if (due > this.run) {
      const count = due - this.run;
      this.run = due;
      this.advance(count);
    }
  }
}
