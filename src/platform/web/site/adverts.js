// The house adverts' art, drawn as the window draws it: the banner strip along the top and the
// interstitial panel over the whole canvas. Where they stand and what takes presses is the app's.
import { palette } from './palette.js';

const gold = '#F2B33D';
const starBack = '#FCEFD2';
const starGold = '#C98A12';
const cardBorder = '#E0DAD0';
const shadow = 'rgba(58, 48, 40, 0.1216)';  // 31 of 255 over whatever lies below
const faintWhite = 'rgba(255, 255, 255, 0.2)';

const titleFont = 1;
const labelFont = 2;
const bodyFont = 3;

const star = '\u2605';
const cross = '\u2715';

function inset(box, by) {
  return { x: box.x + by, y: box.y + by, w: box.w - 2 * by, h: box.h - 2 * by };
}

// One line centred on (x, centreY).
function centred(pen, font, colour, x, centreY, line) {
  pen.words(font, colour, true, x, centreY - pen.lineSkip(font) / 2, line);
}

// A card as the app's buttons have it: a soft shadow four units down, a border, then the body.
function card(pen, area, radius, fill) {
  pen.roundBox({ x: area.x, y: area.y + 4, w: area.w, h: area.h }, radius, shadow);
  pen.roundBox(area, radius, cardBorder);
  pen.roundBox(inset(area, 2), radius - 2, fill);
}

function circle(pen, x, y, r, colour) {
  pen.roundBox({ x: x - r, y: y - r, w: 2 * r, h: 2 * r }, r, colour);
}

// The small tag that marks every advert as one.
function advertTag(pen, x, y, back, colour) {
  const tag = 'Advert';
  const w = pen.measure(bodyFont, tag) + 16;
  const h = pen.lineSkip(bodyFont) + 4;
  pen.roundBox({ x, y, w, h }, h / 2, back);
  centred(pen, bodyFont, colour, x + w / 2, y + h / 2, tag);
}

export function drawBanner(pen, boxes) {
  const strip = inset(boxes.banner, 12);
  const radius = strip.h / 2;
  card(pen, strip, radius, palette.white);

  const cy = strip.y + strip.h / 2;
  const badgeX = strip.x + radius;
  circle(pen, badgeX, cy, radius - 10, starBack);
  centred(pen, titleFont, starGold, badgeX, cy, star);

  const get = { x: strip.x + strip.w - 150, y: cy - 26, w: 132, h: 52 };
  pen.roundBox(get, get.h / 2, palette.teal);
  centred(pen, labelFont, palette.white, get.x + get.w / 2, cy, 'Get it');

  const wordsLeft = badgeX + radius;
  const wordsCentre = (wordsLeft + get.x - 16) / 2;
  centred(pen, labelFont, palette.ink, wordsCentre, cy - 14, 'Full Version');
  centred(pen, bodyFont, palette.muted, wordsCentre, cy + 16, 'Train without adverts');
  advertTag(pen, strip.x + 2 * radius - 4, strip.y - 8, gold, palette.ink);
}

export function drawPanel(pen, boxes) {
  pen.fill(boxes.panel, palette.slate);
  advertTag(pen, 24, 28, faintWhite, palette.white);

  const close = boxes.close;
  const cx = close.x + close.w / 2;
  const cy = close.y + close.h / 2;
  circle(pen, cx, cy, 30, faintWhite);
  centred(pen, labelFont, palette.white, cx, cy, cross);

  card(pen, { x: 60, y: 160, w: 520, h: 540 }, 46, palette.white);
  pen.roundBox({ x: 240, y: 210, w: 160, h: 160 }, 38, palette.teal);
  centred(pen, 0, gold, 320, 292, star);

  centred(pen, titleFont, palette.ink, 320, 430, 'Corelyn Dud Azevazo');
  centred(pen, labelFont, palette.teal, 320, 490, 'Full Version');
  centred(pen, bodyFont, palette.muted, 320, 560, 'Your whole programme,');
  centred(pen, bodyFont, palette.muted, 320, 594, 'without adverts.');

  const action = boxes.action;
  pen.roundBox({ x: action.x, y: action.y + 4, w: action.w, h: action.h }, action.h / 2, shadow);
  pen.roundBox(action, action.h / 2, palette.teal);
  centred(pen, labelFont, palette.white, 320, action.y + action.h / 2, 'Get the Full Version');
}

// What the adverts say, for assistive technology.
export function advertTexts(banner, panel) {
  if (panel) {
    return ['Advert', 'Corelyn Dud Azevazo', 'Full Version', 'Your whole programme, without adverts.',
      'Get the Full Version', 'Close'];
  }
  return banner ? ['Advert', 'Full Version', 'Train without adverts', 'Get it'] : [];
}
