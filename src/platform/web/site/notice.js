// A short message on the page, over the foot of the canvas: a reminder where notifications are not
// allowed, or what a backup had to say. A tap on it, or a while, takes it away.
const showsForMs = 12000;

export class Notice {
  constructor(element) {
    this.element = element;
    this.title = element.querySelector('strong');
    this.body = element.querySelector('span');
    this.timer = null;
    element.addEventListener('click', () => this.hide());
  }

  show(title, body) {
    this.title.textContent = title;
    this.body.textContent = body;
    this.element.hidden = false;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.hide(), showsForMs);
  }

  hide() {
    this.element.hidden = true;
    clearTimeout(this.timer);
  }

  // What shows, for assistive technology's sake and the tests'.
  text() {
    return this.element.hidden ? null : [this.title.textContent, this.body.textContent].filter(Boolean).join(' ');
  }
}
