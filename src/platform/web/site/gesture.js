// Runs what a browser lets a page do only during a user's gesture: open a tab, share, ask to
// show notifications. A mouse button or a key going down is a gesture at once; a finger or a pen
// is one only when it lifts, and the app acts on its press before that, in the next frame. So what
// a touch asks for waits for the touch to end.
export class Gestures {
  constructor(target = window) {
    this.touching = new Set();
    this.waiting = [];
    target.addEventListener('pointerdown', (event) => {
      if (event.pointerType !== 'mouse') {
        this.touching.add(event.pointerId);
      }
    }, true);
    // Whichever comes first of the two that count as the end of a touch.
    const lifted = (event) => {
      this.touching.delete(event.pointerId);
      this.runWaiting();
    };
    target.addEventListener('pointerup', lifted, true);
    target.addEventListener('touchend', () => {
      this.touching.clear();
      this.runWaiting();
    }, true);
    // A touch the browser took over (a system gesture) gives no gesture to act in.
    target.addEventListener('pointercancel', (event) => {
      this.touching.delete(event.pointerId);
      if (this.touching.size === 0) {
        this.waiting = [];
      }
    }, true);
  }

  // Runs action now, or when the touch under way ends.
  run(action) {
    if (this.touching.size === 0) {
      action();
    } else {
      this.waiting.push(action);
    }
  }

  runWaiting() {
    if (this.touching.size > 0) {
      return;
    }
    for (const action of this.waiting.splice(0)) {
      action();
    }
  }
}
