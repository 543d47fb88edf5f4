// When a page's first frame is on the screen, found the same way for the app and its yardstick:
// each page marks "first-frame" once its whole first frame is drawn on the canvas, and the frame is
// on the screen once the browser has rendered the next animation frame, so the first task queued
// from that frame's callback marks "first-frame-shown".

// Runs in the page before its own scripts (puppeteer's evaluateOnNewDocument).
function watchFirstFrame() {
  const mark = performance.mark.bind(performance);
  performance.mark = (name, ...rest) => {
    const entry = mark(name, ...rest);
    if (name === 'first-frame') {
      requestAnimationFrame(() => setTimeout(() => mark('first-frame-shown'), 0));
    }
    return entry;
  };
}

module.exports = { watchFirstFrame };
