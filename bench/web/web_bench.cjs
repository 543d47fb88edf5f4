// The site's speed in headless Chromium, each figure beside its yardstick page measured in the same
// run: from navigation to the first drawn frame against a page that only fills one canvas, and the
// main thread's task time on the idle main menu against a page that redraws one 200 x 200 area
// every 8th frame.
//
// Both pages are served by the same server with the same headers, each load in a fresh profile,
// and their first drawn frame is timed alike. Each page marks "first-frame" once its whole first
// frame is drawn on the canvas (the app's with every picture in it); the frame is on the screen once
// the browser has rendered the next animation frame, which this script finds, for both pages the
// same way, as the first task queued from that frame's callback. (The browser's first contentful
// paint will not do: the app's page may paint its links below the canvas before the canvas.)
//
//   node bench/web/web_bench.cjs [--seconds N] [--runs N]    (N seconds of idle, 20 by default;
//                                                           N loads of each page, 25 by default)
const path = require('node:path');

const h = require('../../tests/web/harness.cjs');
const { watchFirstFrame } = require('./first_frame_watch.cjs');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
}
const idleSeconds = option('--seconds', 20);
const runs = option('--runs', 25);
const viewport = { width: 640, height: 960, deviceScaleFactor: 1 };

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// A page in a profile of its own, so nothing is cached from the run before.
async function fresh(browser, url, beforeLoad = async () => {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await beforeLoad(page);
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('first-frame').length > 0, { polling: 5 });
  return { page, context };
}

// When the page's first frame was drawn, and when it was on the screen, in milliseconds from
// navigation.
async function firstFrame(browser, url) {
  const { page, context } = await fresh(browser, url, (opened) => opened.evaluateOnNewDocument(watchFirstFrame));
  await page.waitForFunction(() => performance.getEntriesByName('first-frame-shown').length > 0, { polling: 5 });
  const times = await page.evaluate(() => ({
    drawn: performance.getEntriesByName('first-frame')[0].startTime,
    shown: performance.getEntriesByName('first-frame-shown')[0].startTime,
  }));
  await context.close();
  return times;
}

// The app's first frame shows every picture it draws, none left out for want of its file.
async function assertWholeFirstFrame(browser, url) {
  const { page, context } = await fresh(browser, url);
  const missing = await page.evaluate(() => {
    const { painter } = window.corelyn;
    return painter.shown.items.filter((item) => {
      if (item.id === undefined) {
        return false;
      }
      const made = painter.images.frame(item.id, item.frame, performance.now());
      return made.failed || !painter.images.ready(made);
    }).map((item) => painter.images.table[item.id].name);
  });
  await context.close();
  if (missing.length > 0) {
    throw new Error(`the app's first frame is missing ${missing.join(', ')}`);
  }
}

const quartiles = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.round(q * (sorted.length - 1))];
  return `${at(0.25).toFixed(1)}-${at(0.75).toFixed(1)}, all ${sorted[0].toFixed(1)}-${sorted.at(-1).toFixed(1)}`;
};

// The main thread's task time over the idle seconds, once the page has settled.
async function idleTaskSeconds(browser, url) {
  const { page, context } = await fresh(browser, url);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const metric = async (name) => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const before = await metric('TaskDuration');
  await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
  const after = await metric('TaskDuration');
  await context.close();
  return after - before;
}

async function main() {
  const server = await h.serve({ '/': h.paths.site, '/bench/': __dirname });
  const browser = await h.launch();
  const app = `${server.url}/`;
  const anchors = { first: `${server.url}/bench/first_frame_anchor.html`, idle: `${server.url}/bench/idle_anchor.html` };
  try {
    // One load of each first, so the browser's own start-up costs neither page.
    await assertWholeFirstFrame(browser, app);
    await firstFrame(browser, app);
    await firstFrame(browser, anchors.first);
    const appFrames = [];
    const anchorFrames = [];
    for (let i = 0; i < runs; ++i) {
      appFrames.push(await firstFrame(browser, app));
      anchorFrames.push(await firstFrame(browser, anchors.first));
    }
    const shown = (frames) => frames.map((frame) => frame.shown);
    const appFirst = median(shown(appFrames));
    const anchorFirst = median(shown(anchorFrames));
    const drawn = (frames) => median(frames.map((frame) => frame.drawn)).toFixed(1);
    console.log(`first drawn frame on the screen, median of ${runs} loads in fresh profiles:`);
    console.log(`  app          ${appFirst.toFixed(1)} ms   (quartiles ${quartiles(shown(appFrames))})`);
    console.log(`  anchor       ${anchorFirst.toFixed(1)} ms   (quartiles ${quartiles(shown(anchorFrames))}; a page that only fills one canvas)`);
    console.log(`  ratio        ${(appFirst / anchorFirst).toFixed(2)}   (goal: at most 1.50)`);
    console.log(`  drawn by     app ${drawn(appFrames)} ms, anchor ${drawn(anchorFrames)} ms   (each page's own mark, before the frame renders)`);

    const appTask = await idleTaskSeconds(browser, app);
    const anchorTask = await idleTaskSeconds(browser, anchors.idle);
    console.log(`main-thread task time over ${idleSeconds} s idle (Performance.getMetrics TaskDuration):`);
    console.log(`  app          ${(appTask * 1000).toFixed(1)} ms   (the main menu, its icon turning)`);
    console.log(`  anchor       ${(anchorTask * 1000).toFixed(1)} ms   (a 200 x 200 area redrawn every 8th frame)`);
    console.log(`  ratio        ${(appTask / anchorTask).toFixed(2)}   (goal: at most 1.25)`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
