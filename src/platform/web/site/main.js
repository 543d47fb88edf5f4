// Starts the app on the page: compiles the module and loads the fonts the page carries, sizes the
// canvas to the viewport, wires presses, keys and the dialog to the app, and runs the loop.
import { carried, compiled, loadFaces, whenHad } from './carried.js';
import createModule from './corelyn.js';
import { IntegerDialog } from './dialog.js';
import { FrameLoop } from './frame_loop.js';
import { Gestures } from './gesture.js';
import { Images } from './images.js';
import { Notice } from './notice.js';
import { Painter } from './painter.js';
import { SaveFile } from './save_file.js';
import { Services, openPage } from './services.js';
import { Sound } from './sound.js';
import { Transfer } from './transfer.js';
import { canvasPoint, fit } from './view.js';

const saveFileKey = 'corelyn/dud-azevazo/savedata.ini';
const reminderKey = 'corelyn/dud-azevazo/reminders';
// The strip of backup links below the canvas, in CSS pixels.
const backupStripHeight = 40;

const canvas = document.getElementById('screen');
const screenText = document.getElementById('screen-text');

function currentView() {
  const ratio = window.devicePixelRatio || 1;
  return {
    ratio,
    view: fit(Math.round(window.innerWidth * ratio), Math.round(window.innerHeight * ratio),
      Math.round(backupStripHeight * ratio)),
  };
}

// The first frame's pictures, as drawing steps made from their SVGs.
const firstArt = document.getElementById('first-art');
const images = new Images('images/', () => painter.show(), new Map(),
  new Map(Object.entries(JSON.parse(firstArt.textContent))));
firstArt.remove();
const sound = new Sound({ snd_click: 'snd_click.wav', snd_rest_over: 'snd_rest_over.wav' });
const gestures = new Gestures();
const notice = new Notice(document.getElementById('notice'));
const services = new Services({ gestures, notice, reminderKey });

const painter = new Painter(canvas, images, {
  firstFrame() {
    performance.mark('first-frame');
    // With the first screen up, the rest is fetched while the user looks at it.
    afterFirstPaint(() => {
      images.prefetchAll();
      sound.prefetch();
      keepOffline();
      page.transfer.load().catch(() => {});
    });
  },
  texts(texts) {
    screenText.replaceChildren(...texts.map((text) => {
      const line = document.createElement('p');
      line.textContent = text;
      return line;
    }));
  },
});

// What the app calls on the page (see js_host.cpp), and what a console or a test may look at.
const page = {
  painter,
  sound,
  services,
  saveFile: new SaveFile(saveFileKey),
  links: { open: (address) => gestures.run(() => openPage(address)) },
  notice,
  dialog: null,
  transfer: null,
};
window.corelyn = page;

const faces = loadFaces('CorelynSans', [['font-sans', '400'], ['font-sans-bold', '700']]);
const wasm = compiled(carried('module-bytes'));

// Runs once the first frame is on the display: the animation frame after it paints it, and a task
// queued then runs after that paint; a page that gets no animation frames (opened behind another
// tab) runs it a moment later all the same.
function afterFirstPaint(run) {
  let ran = false;
  const once = () => {
    if (!ran) {
      ran = true;
      run();
    }
  };
  requestAnimationFrame(() => setTimeout(once, 0));
  setTimeout(once, 200);
}

// The service worker that keeps the site for use offline; where the browser has none (or the page
// is not served securely) the site works online as before.
function keepOffline() {
  navigator.serviceWorker?.register('service_worker.js').catch(() => {});
}

// Runs once the module and the faces are had; where they are had at once, before the page is shown.
function start(module) {
  page.dialog = new IntegerDialog(document.getElementById('ask'), (request, confirmed, number) =>
    module._corelyn_answer(request, confirmed ? 1 : 0, number),
  );
  page.transfer = new Transfer(document.getElementById('backups'), page.saveFile, notice, () => {
    // No frame may write the old progress over the restored file before the page starts again.
    page.loop.stop();
    location.reload();
  });
  module._corelyn_start();
  resize();
  window.addEventListener('resize', resize);
  watchRatio();
  wireInput(module);
  page.loop = new FrameLoop((frames) => {
    module._corelyn_advance(frames);
    painter.expirePressed(performance.now());
    services.remindIfDue();
  });
  page.loop.start();
  // A hidden page gets no frames; a reminder due meanwhile still shows as a notification.
  setInterval(() => services.remindIfDue(), 30000);
}

function resize() {
  const { ratio, view } = currentView();
  const style = document.documentElement.style;
  style.setProperty('--unit', `${view.width / ratio / 640}px`);
  style.setProperty('--canvas-left', `${view.originX / ratio}px`);
  style.setProperty('--canvas-top', `${view.originY / ratio}px`);
  style.setProperty('--canvas-width', `${view.width / ratio}px`);
  style.setProperty('--canvas-height', `${view.height / ratio}px`);
  style.setProperty('--strip-height', `${backupStripHeight}px`);
  painter.resize(view, ratio);
}
// A page moved to a screen of another pixel ratio gets no resize event, only this.
function watchRatio() {
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
    resize();
    watchRatio();
  }, { once: true });
}

function wireInput(module) {
  canvas.addEventListener('pointerdown', (event) => {
    // A mouse presses with its main button; touches and pens report that button too.
    if (event.button !== 0) {
      return;
    }
    event.preventDefault();
    sound.unlock();
    const box = canvas.getBoundingClientRect();
    const at = canvasPoint((event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height);
    if (at) {
      module._corelyn_press(at.x, at.y);
    }
  });
  window.addEventListener('keydown', (event) => {
    // A held Tab or arrow walks on; a held Enter presses once. The dialog has the keyboard to itself,
    // and a backup link that has the focus (a screen reader's, say) takes its keys as links do.
    if (page.dialog.isOpen() || event.target.closest?.('#backups') ||
        (event.repeat && (event.key === 'Enter' || event.key === ' '))) {
      return;
    }
    if (event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    const name = event.key === 'Tab' && event.shiftKey ? 'Shift+Tab' : event.key;
    if (module.ccall('corelyn_key', 'number', ['string'], [name]) !== 0) {
      event.preventDefault();
    }
  });
}

// The module is instantiated when the loader asks: at once where it was compiled at once, and then
// the loader has run it by the time it returns.
const loading = {
  page,
  instantiateWasm(imports, receive) {
    whenHad(wasm, (module) => receive(new WebAssembly.Instance(module, imports), module));
    return {};
  },
};
const ready = createModule(loading);
if (loading.calledRun && faces.every((face) => !(face instanceof Promise))) {
  start(loading);
} else {
  Promise.all([ready, ...faces]).then(([module]) => start(module));
}
