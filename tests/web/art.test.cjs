// The pictures the page draws from drawing steps, held to the browser's own drawing of the same
// outlined SVGs, which every other frame is made from: every picture at 1x, 2x and 3x in headless
// Chromium; and the steps' maker refusing what it cannot draw rather than drawing it wrong.
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, test } = require('node:test');

const h = require('./harness.cjs');

const artDir = path.join(h.paths.site, 'images');
const maker = path.join(h.paths.source, 'src', 'platform', 'web', 'tools', 'vector_art.py');
const siteSource = path.join(h.paths.source, 'src', 'platform', 'web', 'site');

// The maker's steps for each SVG, by stem; its exit status and what it said.
function makeSteps(files) {
  const run = childProcess.spawnSync('/usr/bin/python3', [maker, ...files], { encoding: 'utf8' });
  const steps = new Map();
  for (const line of run.stdout.split('\n').filter(Boolean)) {
    const at = line.indexOf(' ');
    steps.set(line.slice(0, at).replace(/\.svg$/, ''), JSON.parse(line.slice(at + 1)));
  }
  return { status: run.status, said: run.stderr, steps };
}

let server;
let browser;
before(async () => {
  server = await h.serve({ '/': h.paths.site, '/source/': siteSource });
  browser = await h.launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

describe('pictures drawn from steps', () => {
  test('look as the browser draws the same SVGs at 1x, 2x and 3x', async () => {
    const svgs = fs.readdirSync(artDir).filter((name) => name.endsWith('.svg')).sort();
    const { status, said, steps } = makeSteps(svgs.map((name) => path.join(artDir, name)));
    assert.equal(status, 0, said);
    const app = await h.openApp(browser, `${server.url}/`);
    const unlike = await app.page.evaluate(async (all) => {
      const { drawArt } = await import('/source/vector_art.js');
      const background = [0xf4, 0xf2, 0xee];
      // The picture over the app's background, averaged over cells of 4 x 4 pixels.
      const cells = (pixels, width, height) => {
        const columns = Math.floor(width / 4);
        const rows = Math.floor(height / 4);
        const out = new Float32Array(columns * rows * 3);
        for (let y = 0; y < rows * 4; ++y) {
          for (let x = 0; x < columns * 4; ++x) {
            const from = (y * width + x) * 4;
            const to = (Math.floor(y / 4) * columns + Math.floor(x / 4)) * 3;
            const alpha = pixels[from + 3] / 255;
            for (let c = 0; c < 3; ++c) {
              out[to + c] += (pixels[from + c] * alpha + background[c] * (1 - alpha)) / 16;
            }
          }
        }
        return out;
      };
      const context = (width, height) => {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        return canvas.getContext('2d', { willReadFrequently: true });
      };
      const unlike = [];
      for (const [stem, art] of all) {
        for (const scale of [1, 2, 3]) {
          const width = Math.round(art.width * scale);
          const height = Math.round(art.height * scale);
          const drawn = context(width, height);
          drawArt(drawn, art, 0, 0, width, height);
          const file = new Image();
          file.src = `images/${stem}.svg`;
          await file.decode();
          const rendered = context(width, height);
          rendered.drawImage(file, 0, 0, width, height);
          const want = cells(rendered.getImageData(0, 0, width, height).data, width, height);
          const got = cells(drawn.getImageData(0, 0, width, height).data, width, height);
          // The same rasteriser draws both: edges may differ by a shade, nothing more.
          let worst = 0;
          let sum = 0;
          for (let i = 0; i < want.length; ++i) {
            const by = Math.abs(want[i] - got[i]);
            worst = Math.max(worst, by);
            sum += by;
          }
          const overall = sum / want.length;
          if (worst > 12 || overall > 0.5) {
            unlike.push(`${stem} at ${scale}x differs by ${Math.round(worst)}, ${overall.toFixed(2)} on average`);
          }
        }
      }
      return unlike;
    }, [...steps]);
    assert.deepEqual(unlike, []);
    await app.close();
  });
});

describe('the steps\' maker', () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'corelyn-art-test-'));
  after(() => fs.rmSync(scratch, { recursive: true, force: true }));
  const svg = (inside) => `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">${inside}</svg>`;
  const refused = [
    ['an element it does not know', svg('<polygon points="0,0 10,0 5,5"/>')],
    ['an attribute it does not know', svg('<rect width="4" height="4" stroke-opacity="0.5"/>')],
    ['a slanted gradient stretched over a box', svg('<defs><linearGradient id="g" x2="1" y2="1"><stop offset="0" ' +
      'stop-color="#000000"/></linearGradient></defs><rect width="40" height="20" fill="url(#g)"/>')],
    ['an opacity over both fill and stroke', svg('<circle r="5" fill="#FFFFFF" stroke="#000000" opacity="0.5"/>')],
    ['a turned group', svg('<g transform="rotate(45)"><rect width="4" height="4"/></g>')],
    ['a view box other than the picture', '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" ' +
      'viewBox="0 0 20 10"><rect width="4" height="4"/></svg>'],
    ['a text not outlined', svg('<text x="2" y="12" font-size="10">Words</text>')],
  ];
  for (const [what, text] of refused) {
    test(`stops the build on ${what}`, () => {
      const file = path.join(scratch, 'picture.svg');
      fs.writeFileSync(file, text);
      const { status, said } = makeSteps([file]);
      assert.notEqual(status, 0);
      assert.match(said, /^picture\.svg: cannot draw /);
    });
  }
});
