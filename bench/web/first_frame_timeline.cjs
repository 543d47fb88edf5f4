// Where the main thread's time goes before each page's first drawn frame: traces loads of the app and
// of the first frame's yardstick page over the DevTools protocol, and prints for each the main
// thread's time from navigation until the first frame is on the screen, as the benchmark times it,
// by kind of work (medians over the loads), then one typical load's tasks in order.
//
//   node bench/web/first_frame_timeline.cjs [--runs N]     (N traced loads of each page, 7 by default)
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const h = require('../../tests/web/harness.cjs');
const { watchFirstFrame } = require('./first_frame_watch.cjs');

const at = process.argv.indexOf('--runs');
const runs = at >= 0 ? Number(process.argv[at + 1]) : 7;

// A span of main-thread time counts for the innermost traced event of one of these kinds around it.
const kinds = [
  ['navigation commit', /^(DocumentLoader::CommitNavigation|Frame::Detach)$/],
  ['window setup', /^LocalWindowProxy::Initialize$/],
  ['HTML parsing', /^(ParseHTML|HTMLDocumentParser::.*|DocumentLoader::(StartLoadingResponse|BodyLoadingFinished|FinishedLoading))$/],
  ['script compile', /^v8\.compile$/],
  ['script run', /^(v8\.run|FunctionCall|TimerFire|RunMicrotasks|FireAnimationFrame)$/],
  ['module compile', /^wasm\.(SyncCompile|CompileLazy|FinishAsyncCompile|SyncInstantiate)$/],
  ['font decoding', /^DecodeFont$/],
  ['local storage', /^(LocalStorage|StorageArea|CachedStorageArea).*$/],
  ['canvas raster', /^CanvasRenderingContext2D::FinalizeFrame$/],
  ['style and layout', /^(UpdateLayoutTree|Layout)$/],
  ['paint and commit', /^(Paint|PrePaint|Commit|Layerize)$/],
];

function analyse(file) {
  const events = JSON.parse(fs.readFileSync(file)).traceEvents;
  const threads = {};
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name') {
      threads[`${e.pid}:${e.tid}`] = e.args.name;
    }
  }
  const drawn = events.find((e) => e.name === 'first-frame');
  const pid = drawn.pid;
  const start = events.filter((e) => e.name === 'navigationStart' && e.pid === pid).at(-1).ts;
  const shown = events.find((e) => e.name === 'first-frame-shown' && e.pid === pid).ts;
  const main = events.filter((e) => e.pid === pid && threads[`${e.pid}:${e.tid}`] === 'CrRendererMain' &&
    e.ph === 'X' && e.dur > 0 && e.ts + e.dur > start && e.ts < shown).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const clip = (e) => [Math.max(e.ts, start), Math.min(e.ts + e.dur, shown)];
  // The outermost events are the tasks; within them, each stretch goes to the innermost known kind.
  const tasks = [];
  const spans = [];
  for (const e of main) {
    const [from, to] = clip(e);
    if (tasks.length === 0 || from >= tasks.at(-1).to) {
      tasks.push({ from, to, by: {} });
    }
    const kind = kinds.find(([, pattern]) => pattern.test(e.name))?.[0];
    if (kind) {
      spans.push({ kind, from, to, task: tasks.at(-1) });
    }
  }
  const byKind = Object.fromEntries([...kinds.map(([kind]) => kind), 'other'].map((kind) => [kind, 0]));
  const edges = spans.flatMap((span) => [[span.from, 1, span], [span.to, -1, span]]).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const open = [];
  let last = 0;
  for (const [time, step, span] of edges) {
    const top = open.at(-1);
    if (top) {
      const ms = (time - last) / 1000;
      byKind[top.kind] += ms;
      top.task.by[top.kind] = (top.task.by[top.kind] ?? 0) + ms;
    }
    if (step === 1) {
      open.push(span);
    } else {
      open.splice(open.lastIndexOf(span), 1);
    }
    last = time;
  }
  const busy = tasks.reduce((sum, task) => sum + (task.to - task.from) / 1000, 0);
  byKind.other = busy - Object.values(byKind).reduce((sum, ms) => sum + ms, 0);
  return { drawn: (drawn.ts - start) / 1000, shown: (shown - start) / 1000, busy, byKind, tasks, start };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const server = await h.serve({ '/': h.paths.site, '/bench/': __dirname });
  const browser = await h.launch();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'corelyn-timeline-'));
  const pages = { app: `${server.url}/`, anchor: `${server.url}/bench/first_frame_anchor.html` };
  const loads = { app: [], anchor: [] };
  try {
    // One load of each first, so the browser's own start-up costs neither page.
    for (let i = 0; i <= runs; ++i) {
      for (const [name, url] of Object.entries(pages)) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport({ width: 640, height: 960, deviceScaleFactor: 1 });
        await page.evaluateOnNewDocument(watchFirstFrame);
        const file = path.join(scratch, `${name}.json`);
        await page.tracing.start({ path: file, categories: ['devtools.timeline', 'toplevel', 'blink.user_timing',
          'loading', 'v8', 'v8.execute', 'v8.wasm', 'blink', 'cc', 'blink.canvas'] });
        await page.goto(url);
        await page.waitForFunction(() => performance.getEntriesByName('first-frame-shown').length > 0, { polling: 5 });
        await page.tracing.stop();
        await context.close();
        if (i > 0) {
          loads[name].push(analyse(file));
        }
      }
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(`main thread from navigation until the first frame is on the screen, medians of ${runs} traced loads (ms):`);
  console.log(`  ${''.padEnd(20)} ${'app'.padStart(7)} ${'anchor'.padStart(7)}`);
  const row = (label, of) => console.log(`  ${label.padEnd(20)} ${median(loads.app.map(of)).toFixed(1).padStart(7)} ${median(loads.anchor.map(of)).toFixed(1).padStart(7)}`);
  row('drawn', (load) => load.drawn);
  row('on the screen', (load) => load.shown);
  row('main thread busy', (load) => load.busy);
  for (const kind of Object.keys(loads.app[0].byKind)) {
    row(`  ${kind}`, (load) => load.byKind[kind]);
  }
  for (const name of ['app', 'anchor']) {
    const typical = [...loads[name]].sort((a, b) => a.shown - b.shown)[Math.floor(runs / 2)];
    console.log(`${name}, one load (drawn at ${typical.drawn.toFixed(1)} ms, on the screen at ${typical.shown.toFixed(1)} ms), tasks of 0.3 ms or more:`);
    for (const task of typical.tasks.filter((t) => t.to - t.from >= 300)) {
      const what = Object.entries(task.by).filter(([, ms]) => ms >= 0.2).map(([kind, ms]) => `${kind} ${ms.toFixed(1)}`).join(', ');
      console.log(`  ${((task.from - typical.start) / 1000).toFixed(1).padStart(6)} +${((task.to - task.from) / 1000).toFixed(1).padStart(5)}  ${what}`);
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
